// Simulated devices from the configuration. Names and modes set through the
// library change here at once; the write path makes them durable.
#pragma once

#include <chrono>
#include <map>
#include <vector>

#include "devices/device_backend.h"
#include "devices/device_model.h"

class SimulatedBackend : public DeviceBackend {
public:
    // `devices` already carries the remembered state (apply_state).
    explicit SimulatedBackend(DeviceSet devices);

    const DeviceSet &devices() const { return devices_; }
    // A reloaded configuration (with the remembered state already applied):
    // devices may have appeared or vanished; the next scan numbers them anew.
    void replace_devices(DeviceSet devices);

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
    // A CAN bus as last seen: its members' settings and when they last changed.
    struct CanBusHistory {
        std::vector<CanSettings> settings;
        std::chrono::steady_clock::time_point since;
    };
    // A CAN interface, or the precise status for one that is not.
    Ttw_status find_can(uint16_t device, uint16_t interface_, SimInterface *&found);
    // Starts the clock of every bus whose members are new or changed.
    void note_can_buses();
    // The bus state of the CAN interface `port` of device `device`.
    CanBusState bus_state_of(size_t device, const SimInterface &port);
    // Logs a CAN interface's bus state when it differs from the one last logged.
    void log_bus_state(size_t device, size_t interface_, const CanBusState &state);

    // Looks up a device, or an interface of a device: 0 or the precise status.
    Ttw_status find(uint16_t device, SimDevice *&found);
    Ttw_status find(uint16_t device, uint16_t interface_, SimInterface *&found);
    // Copies one field of a device out.
    template <typename Value>
    Ttw_status read_device(uint16_t device, Value SimDevice::*field, Value &value)
    {
        SimDevice *found = nullptr;
        if (const Ttw_status status = find(device, found))
            return status;
        value = found->*field;
        return TW_STATUS_SUCCESS;
    }
    // The device with `serial`, or nullptr when it is gone.
    SimDevice *by_serial(uint64_t serial);

    // Logs where the link of an interface now stands, from both ends.
    void log_link(uint16_t device, uint16_t interface_);

    DeviceSet devices_;
    std::map<std::string, CanBusHistory> can_buses_;  // by bus name
    std::map<std::pair<uint64_t, size_t>, CanBusState> logged_bus_states_;  // by serial and interface
};
