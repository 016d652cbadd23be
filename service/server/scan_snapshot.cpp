/*
 * Puts a layer over the backend `devices_` that keeps device indices steady between scans.
 * scan_for_devices() records each device's serial number and interface listing, and
 * current_index() turns an index from that scan into the one `devices_` uses now. The remaining
 * device operations are thin: each wraps its call in a lambda and passes it to forward(), or to
 * forward_to_interface() when the request names an interface. restore() goes straight through.
 */
#include "server/scan_snapshot.h"

Ttw_status ScanSnapshot::scan_for_devices(uint16_t &count)
{
    if (const Ttw_status status = devices_.scan_for_devices(count))
        return status;
    // Sized up front so that the loop can let `devices_` write straight into each element. The
    // three vectors share one index, the client's.
    serials_.assign(count, 0);
    listings_.assign(count, 0);
    last_found_.resize(count);
    for (uint16_t d = 0; d < count; ++d) {
        if (const Ttw_status status = devices_.serial_number(d, serials_[d]))
            return status;
        if (const Ttw_status status = devices_.interface_listing(d, listings_[d]))
            return status;
        // Right after a scan both numberings agree; they part only when the devices change later.
        last_found_[d] = d;
    }
    // Set last, so a scan that fails on the way does not switch the numbering on.
    scanned_ = true;
    return TW_STATUS_SUCCESS;
}

Ttw_status ScanSnapshot::current_index(uint16_t device, uint16_t &index)
{
    // Without a scan there is nothing to translate, and the index goes on unchecked for `devices_`
    // to judge.
    if (!scanned_) {
        index = device;
        return TW_STATUS_SUCCESS;
    }
    // After a scan that found no devices, this refuses every index.
    if (device >= serials_.size())
        return TW_STATUS_UNKNOWN_DEVICE;
    // Serial numbers are unique, so a device still found where it was last
    // time is the same device; only after a reload does it need a search.
    uint64_t serial = 0;
    if (devices_.serial_number(last_found_[device], serial) == TW_STATUS_SUCCESS && serial == serials_[device]) {
        index = last_found_[device];
        return TW_STATUS_SUCCESS;
    }
    uint16_t count = 0;
    // The list may have grown or shrunk since the scan, so the search is bounded by a fresh count
    // and not by serials_.size().
    if (const Ttw_status status = devices_.scan_for_devices(count))
        return status;
    // Say A, B and C were scanned as 0, 1 and 2, and A has gone. Index 2 no longer matches at 2,
    // is found at 1, and the 1 is remembered so that the next call hits at once. Index 0 matches
    // nothing and is refused.
    for (uint16_t d = 0; d < count; ++d) {
        if (devices_.serial_number(d, serial) == TW_STATUS_SUCCESS && serial == serials_[device]) {
            index = last_found_[device] = d;
            return TW_STATUS_SUCCESS;
        }
    }
    // last_found_ is left unchanged, so the next request searches again, and a device that returns
    // is reachable under its old index.
    return TW_STATUS_UNKNOWN_DEVICE;
}

Ttw_status ScanSnapshot::num_interfaces(uint16_t device, uint16_t &count)
{
    // The lambda's `index` is the one to pass to `devices_`; using `device` inside it would bypass
    // the translation. The result is captured by reference and lands directly in the caller's
    // variable. The methods below follow the same pattern.
    return forward(device, [&](uint16_t index) { return devices_.num_interfaces(index, count); });
}

Ttw_status ScanSnapshot::device_name(uint16_t device, std::string &name)
{
    return forward(device, [&](uint16_t index) { return devices_.device_name(index, name); });
}

Ttw_status ScanSnapshot::interface_name(uint16_t device, uint16_t interface_, std::string &name)
{
    // Only the device index is translated. `interface_` is passed on as the client gave it, so it
    // means the same interface only while the device's listing is unchanged.
    return forward_to_interface(device, [&](uint16_t index) { return devices_.interface_name(index, interface_, name); });
}

Ttw_status ScanSnapshot::firmware_version(uint16_t device, std::string &version)
{
    return forward(device, [&](uint16_t index) { return devices_.firmware_version(index, version); });
}

Ttw_status ScanSnapshot::set_device_name(uint16_t device, const std::string &name, AppliedChange &applied)
{
    // `applied` is filled by `devices_` itself; this layer neither reads nor changes it.
    return forward(device, [&](uint16_t index) { return devices_.set_device_name(index, name, applied); });
}

Ttw_status ScanSnapshot::set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                                            AppliedChange &applied)
{
    return forward_to_interface(device,
                   [&](uint16_t index) { return devices_.set_interface_name(index, interface_, name, applied); });
}

Ttw_status ScanSnapshot::serial_number(uint16_t device, uint64_t &serial)
{
    // Asks `devices_` again instead of answering from serials_, so the status reflects the device
    // as it is now.
    return forward(device, [&](uint16_t index) { return devices_.serial_number(index, serial); });
}

Ttw_status ScanSnapshot::firmware_ean(uint16_t device, uint64_t &ean)
{
    return forward(device, [&](uint16_t index) { return devices_.firmware_ean(index, ean); });
}

Ttw_status ScanSnapshot::hardware_ean(uint16_t device, uint64_t &ean)
{
    return forward(device, [&](uint16_t index) { return devices_.hardware_ean(index, ean); });
}

Ttw_status ScanSnapshot::interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status)
{
    return forward_to_interface(device, [&](uint16_t index) { return devices_.interface_status(index, interface_, status); });
}

Ttw_status ScanSnapshot::eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode)
{
    return forward_to_interface(device, [&](uint16_t index) { return devices_.eth_interface_mode(index, interface_, mode); });
}

Ttw_status ScanSnapshot::set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode,
                                                AppliedChange &applied)
{
    // The mode is passed on unchecked, and `devices_` decides whether to accept it.
    return forward_to_interface(device,
                   [&](uint16_t index) { return devices_.set_eth_interface_mode(index, interface_, mode, applied); });
}

Ttw_status ScanSnapshot::can_settings(uint16_t device, uint16_t interface_, CanSettings &settings)
{
    return forward_to_interface(device, [&](uint16_t index) { return devices_.can_settings(index, interface_, settings); });
}

Ttw_status ScanSnapshot::set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                                          AppliedChange &applied)
{
    return forward_to_interface(device,
                   [&](uint16_t index) { return devices_.set_can_settings(index, interface_, settings, applied); });
}

Ttw_status ScanSnapshot::can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state)
{
    return forward_to_interface(device, [&](uint16_t index) { return devices_.can_bus_state(index, interface_, state); });
}

Ttw_status ScanSnapshot::identify_device(uint16_t device)
{
    // No interface is named, so this goes through forward() and not forward_to_interface().
    return forward(device, [&](uint16_t index) { return devices_.identify_device(index); });
}

Ttw_status ScanSnapshot::identify_interface(uint16_t device, uint16_t interface_)
{
    return forward_to_interface(device, [&](uint16_t index) { return devices_.identify_interface(index, interface_); });
}

void ScanSnapshot::restore(const StateChange &change)
{
    devices_.restore(change);  // by serial number: no numbering to translate
}
