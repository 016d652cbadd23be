#include "server/device_numbering.h"

Ttw_status DeviceNumbering::scan(uint16_t &count)
{
    std::vector<uint64_t> serials;
    std::vector<Place> places;
    std::vector<uint64_t> listings;
    for (DeviceBackend *backend : backends_) {
        uint16_t found = 0;
        if (const Ttw_status status = backend->scan_for_devices(found).status)
            return status;
        for (uint16_t d = 0; d < found && serials.size() < 0xFFFF; ++d) {
            uint64_t serial = 0;
            if (const Ttw_status status = backend->serial_number(d, serial).status)
                return status;
            uint64_t listing = 0;
            if (const Ttw_status status = backend->interface_listing(d, listing).status)
                return status;
            serials.push_back(serial);
            places.push_back({backend, d});
            listings.push_back(listing);
        }
    }
    serials_ = std::move(serials);
    last_found_ = std::move(places);
    listings_ = std::move(listings);
    scanned_ = true;
    count = static_cast<uint16_t>(serials_.size());
    return TW_STATUS_SUCCESS;
}

Ttw_status DeviceNumbering::locate(uint16_t device, DeviceBackend *&backend, uint16_t &index)
{
    if (!scanned_) {
        // The list as it is now: the last backend answers for any index past
        // the others' devices.
        for (size_t b = 0; b < backends_.size(); ++b) {
            uint16_t count = 0;
            if (const Ttw_status status = backends_[b]->scan_for_devices(count).status)
                return status;
            if (device < count || b + 1 == backends_.size()) {
                backend = backends_[b];
                index = device;
                return TW_STATUS_SUCCESS;
            }
            device = static_cast<uint16_t>(device - count);
        }
        return TW_STATUS_UNKNOWN_DEVICE;
    }
    if (device >= serials_.size())
        return TW_STATUS_UNKNOWN_DEVICE;
    // Serial numbers are unique, so a device still found where it was last
    // time is the same device; only after a reload does it need a search.
    Place &place = last_found_[device];
    uint64_t serial = 0;
    if (place.backend->serial_number(place.index, serial).status != TW_STATUS_SUCCESS || serial != serials_[device]) {
        if (const Ttw_status status = find_serial(serials_[device], place))
            return status;
    }
    backend = place.backend;
    index = place.index;
    return TW_STATUS_SUCCESS;
}

Ttw_status DeviceNumbering::locate_interface(uint16_t device, DeviceBackend *&backend, uint16_t &index)
{
    if (const Ttw_status status = locate(device, backend, index))
        return status;
    uint64_t listing = 0;
    if (scanned_ && backend->interface_listing(index, listing).status == TW_STATUS_SUCCESS && listing != listings_[device])
        return TW_STATUS_UNKNOWN_INTERFACE;
    return TW_STATUS_SUCCESS;
}

Ttw_status DeviceNumbering::find_serial(uint64_t serial, Place &place)
{
    for (DeviceBackend *backend : backends_) {
        uint16_t count = 0;
        if (const Ttw_status status = backend->scan_for_devices(count).status)
            return status;
        for (uint16_t d = 0; d < count; ++d) {
            uint64_t found = 0;
            if (backend->serial_number(d, found).status == TW_STATUS_SUCCESS && found == serial) {
                place = {backend, d};
                return TW_STATUS_SUCCESS;
            }
        }
    }
    return TW_STATUS_UNKNOWN_DEVICE;
}
