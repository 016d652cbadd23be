// Two backends served as one device list: every device of `first`, then
// every device of `second` (the simulated devices, then the host's). An index
// goes to the backend whose part of the list it falls in.
#pragma once

#include "devices/device_backend.h"

class CombinedBackend : public DeviceBackend {
public:
    // Both outlive this one; `first` must count its devices cheaply (its
    // scan_for_devices is asked on every call).
    CombinedBackend(DeviceBackend &first, DeviceBackend &second) : first_(first), second_(second) {}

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
    // Changes are addressed by serial number: each backend skips the ones not its own.
    void restore(const StateChange &change) override;
    Ttw_status interface_listing(uint16_t device, uint64_t &listing) override;
    Ttw_status complete(const AppliedChange &applied) override;

private:
    // Makes the call on the backend that holds `device`, with its own index.
    template <typename Call>
    Ttw_status route(uint16_t device, Call call)
    {
        uint16_t first_count = 0;
        if (const Ttw_status status = first_.scan_for_devices(first_count))
            return status;
        if (device < first_count)
            return call(first_, device);
        return call(second_, static_cast<uint16_t>(device - first_count));
    }

    DeviceBackend &first_;
    DeviceBackend &second_;
};
