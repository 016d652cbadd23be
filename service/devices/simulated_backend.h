// Simulated devices from the configuration: the device core's hooks over them.
// A cable test takes kSimulatedCableTestTime and holds the link down meanwhile.
// Names, modes, CAN and PLCA settings set through the library change here at once;
// the write path makes them durable.
#pragma once

#include <chrono>
#include <map>
#include <vector>

#include "devices/device_backend.h"
#include "devices/device_model.h"

inline constexpr std::chrono::milliseconds kSimulatedCableTestTime{1500};

class SimulatedBackend : public DeviceBackend {
public:
    // `devices` already carries the remembered state (apply_state).
    explicit SimulatedBackend(DeviceSet devices);

    const DeviceSet &devices() const { return devices_; }
    // A reloaded configuration (with the remembered state already applied):
    // devices may have appeared or vanished; the next scan numbers them anew.
    void replace_devices(DeviceSet devices);

    void restore(const StateChange &change) override;

protected:
    uint16_t count_devices() override;
    Outcome device_facts(uint16_t device, DeviceFacts &facts) override;
    Outcome port_facts(uint16_t device, uint16_t interface_, PortFacts &facts) override;
    Outcome read_interface_name(uint16_t device, uint16_t interface_, std::string &shown, std::string &undo) override;
    Outcome read_interface_status(uint16_t device, uint16_t interface_, const PortFacts &port,
                                  Ttw_interface_status &status) override;
    Outcome read_mode_word(uint16_t device, uint16_t interface_, uint16_t &mode) override;
    Outcome read_can_settings(uint16_t device, uint16_t interface_, CanSettings &settings) override;
    Outcome read_can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state) override;
    Outcome read_eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics) override;
    Outcome begin_cable_test(uint16_t device, uint16_t interface_) override;
    Outcome read_cable_test(uint16_t device, uint16_t interface_, CableTestReport &report) override;
    Outcome read_plca(uint16_t device, uint16_t interface_, PlcaReading &reading) override;
    // A port runs whatever its type's rule allows, but for one configured
    // without auto-negotiation, which runs fixed words only (sim_port_rule.h).
    Outcome admit(uint16_t device, AppliedChange &applied) override;
    // The devices are this memory: they take a change at once.
    Durability durability(StateChange::Field) const override { return Durability::device_first; }
    Outcome carry_out(AppliedChange &applied) override;
    // Nothing to blink: the core logs the time.
    Outcome identify(uint16_t, std::optional<uint16_t>, const std::string &) override { return {}; }

private:
    // A CAN bus as last seen: its members' settings and when they last changed.
    struct CanBusHistory {
        std::vector<CanSettings> settings;
        std::chrono::steady_clock::time_point since;
    };
    // Starts the clock of every bus whose members are new or changed.
    void note_can_buses();
    // The bus state of the CAN interface `port` of device `device`.
    CanBusState bus_state_of(size_t device, const SimInterface &port);
    // Logs a CAN interface's bus state when it differs from the one last logged.
    void log_bus_state(size_t device, size_t interface_, const CanBusState &state);

    // Whether a cable test runs on the interface or on the far end of its
    // cable (the test holds the link down at both ends).
    bool cable_test_running(size_t device, size_t interface_) const;
    // What a finished test on the interface reports, from its cable as it is now.
    std::vector<CablePairResult> cable_test_pairs(size_t device, size_t interface_) const;

    // The interface as port_facts found it.
    SimInterface &port(uint16_t device, uint16_t interface_) { return devices_[device].interfaces[interface_]; }
    // The device with `serial`, or nullptr when it is gone.
    SimDevice *by_serial(uint64_t serial);

    // Logs where the link of an interface now stands, from both ends.
    void log_link(size_t device, size_t interface_);

    DeviceSet devices_;
    std::map<std::string, CanBusHistory> can_buses_;  // by bus name
    std::map<std::pair<uint64_t, size_t>, CanBusState> logged_bus_states_;  // by serial and interface
    // When each interface's last cable test began, by serial and interface.
    std::map<std::pair<uint64_t, size_t>, std::chrono::steady_clock::time_point> cable_tests_;
};
