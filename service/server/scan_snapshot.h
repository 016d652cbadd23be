// Device numbering as one client last saw it. Indices count in the order of
// the client's last scan and stay with their devices until its next scan, even
// when a configuration reload (hot-plug) adds, removes or reorders devices in
// between: a vanished device answers TW_STATUS_UNKNOWN_DEVICE instead of its
// index silently reaching another device, and new devices appear at the next
// scan. Before its first scan a client sees the devices as they are now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/device_backend.h"

class ScanSnapshot : public DeviceBackend {
public:
    // `devices` is shared by every client and outlives the snapshot.
    explicit ScanSnapshot(DeviceBackend &devices) : devices_(devices) {}

    Ttw_status scan_for_devices(uint16_t &count) override;
    Ttw_status num_interfaces(uint16_t device, uint16_t &count) override;
    Ttw_status device_name(uint16_t device, std::string &name) override;
    Ttw_status interface_name(uint16_t device, uint16_t interface_, std::string &name) override;
    Ttw_status firmware_version(uint16_t device, std::string &version) override;
    Ttw_status set_device_name(uint16_t device, const std::string &name, AppliedChange &applied) override;
    Ttw_status set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                                  AppliedChange &applied) override;
    Ttw_status serial_number(uint16_t device, uint64_t &serial) override;
    Ttw_status firmware_ean(uint16_t device, uint64_t &ean) override;
    Ttw_status hardware_ean(uint16_t device, uint64_t &ean) override;
    Ttw_status interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status) override;
    Ttw_status eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode) override;
    Ttw_status set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode,
                                      AppliedChange &applied) override;
    Ttw_status can_settings(uint16_t device, uint16_t interface_, CanSettings &settings) override;
    Ttw_status set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                                AppliedChange &applied) override;
    Ttw_status can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state) override;
    Ttw_status identify_device(uint16_t device) override;
    Ttw_status identify_interface(uint16_t device, uint16_t interface_) override;
    void restore(const StateChange &change) override;

private:
    // The device's index in the shared set now; TW_STATUS_UNKNOWN_DEVICE when
    // the client's device is gone.
    Ttw_status current_index(uint16_t device, uint16_t &index);
    // Translates `device`, then makes the call with the current index.
    template <typename Call>
    Ttw_status forward(uint16_t device, Call call)
    {
        uint16_t index = 0;
        if (const Ttw_status status = current_index(device, index))
            return status;
        return call(index);
    }
    // The same for a call that names an interface: only while the device's
    // interfaces are the ones the client's scan saw.
    template <typename Call>
    Ttw_status forward_to_interface(uint16_t device, Call call)
    {
        uint16_t index = 0;
        if (const Ttw_status status = current_index(device, index))
            return status;
        uint64_t listing = 0;
        if (scanned_ && devices_.interface_listing(index, listing) == TW_STATUS_SUCCESS &&
            listing != listings_[device])
            return TW_STATUS_UNKNOWN_INTERFACE;
        return call(index);
    }

    DeviceBackend &devices_;
    bool scanned_ = false;
    std::vector<uint64_t> serials_;     // by the client's index
    std::vector<uint16_t> last_found_;  // where each was last found: usually still there
    std::vector<uint64_t> listings_;    // each device's interfaces as scanned
};
