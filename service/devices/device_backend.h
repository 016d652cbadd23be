// The devices as the request handler sees them: one call per library
// operation, each answering an outcome (a status, and for a refusal its
// reason). The simulated devices are one backend, the host's own interfaces
// another; each numbers its own devices from 0.
//
// The public calls are the device core, written once for every backend
// (device_core.cpp). For each of them the core, in this order:
//   - finds the device or interface (the backend's device_facts/port_facts)
//     and answers TW_STATUS_UNKNOWN_DEVICE or _INTERFACE for one it lacks;
//   - gates by type: link modes only on Ethernet (a CAN or LIN interface's
//     mode reads 0, since readers ask every interface), CAN calls only on the
//     CAN types, diagnostics and cable tests only on Ethernet
//     (TW_STATUS_INVALID_INTERFACE); PLCA only on 10BASE-T1S (refused with
//     its reason: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
//   - checks the value by its rule (name rules, the mode-word rule, the CAN
//     rule), a refusal carrying the rule's reason;
//   - reads the value it replaces and builds the change, its undo and its log
//     line ("interface 1 of device 42 renamed from ...");
//   - then hands over to the backend: may it make the change on that port
//     (admit), and the change carried out as the backend declares for the
//     field (durability): on the device at once, or held and carried out once
//     the state file has it (complete);
//   - logs what a backend refused, with its reason, and an identify's time.
// A backend supplies only the hooks below the public part: its inventory, its
// reads, whether a port can run a value, carrying a change out, identifying,
// putting a value back, and the durability of each field. Making a change
// durable and answering the client is the write path's (group_commit).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/state_change.h"
#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/outcome.h"
#include "tidewell/t1_readings.h"
#include "tidewell/types.h"

// How long a device or port identifies itself (blinks) when asked: a
// simulated one, which has nothing to blink, logs the same time.
inline constexpr uint32_t kIdentifySeconds = 3;

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;

    // The number of devices now; indices 0..count-1 are valid until the next scan.
    Outcome scan_for_devices(uint16_t &count);
    Outcome num_interfaces(uint16_t device, uint16_t &count);
    Outcome device_name(uint16_t device, std::string &name);
    Outcome interface_name(uint16_t device, uint16_t interface_, std::string &name);
    Outcome firmware_version(uint16_t device, std::string &version);
    Outcome serial_number(uint16_t device, uint64_t &serial);
    Outcome firmware_ean(uint16_t device, uint64_t &ean);
    Outcome hardware_ean(uint16_t device, uint64_t &ean);
    Outcome interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status);
    // The configured mode word; 0 for a non-Ethernet interface.
    Outcome eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode);
    // CAN settings in force and bus state.
    Outcome can_settings(uint16_t device, uint16_t interface_, CanSettings &settings);
    Outcome can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state);
    // Restarts a bus-off CAN controller; one that is not bus-off is refused
    // (TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE) and left alone.
    Outcome restart_can(uint16_t device, uint16_t interface_);
    // Ethernet only: SQI and why the link is down.
    Outcome eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics);
    // Ethernet only: starts a cable test (refused while one runs on the port)
    // and reads the last one's state and result.
    Outcome start_cable_test(uint16_t device, uint16_t interface_);
    Outcome cable_test_result(uint16_t device, uint16_t interface_, CableTestReport &report);
    // 10BASE-T1S only: the PLCA settings in force, the status and the
    // segment check; refused with its reason on a port without PLCA.
    Outcome plca_settings(uint16_t device, uint16_t interface_, PlcaReading &reading);
    // A number that changes whenever the device's interfaces change (which
    // interface sits at which index): a client's interface indices hold only
    // while it is what the client's scan saw. 0 for devices whose interfaces
    // stay as configured.
    Outcome interface_listing(uint16_t device, uint64_t &listing);

    // A set checks the request and carries it out (or holds it, see
    // Durability), so readers see it at once, and describes it in `applied`;
    // a refused set changes nothing. A CAN set puts in force what it was
    // given, with sample points of 0 replaced by the controller's choice.
    Outcome set_device_name(uint16_t device, const std::string &name, AppliedChange &applied);
    Outcome set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                               AppliedChange &applied);
    Outcome set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode, AppliedChange &applied);
    Outcome set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                             AppliedChange &applied);
    Outcome set_plca_settings(uint16_t device, uint16_t interface_, const PlcaSettings &settings,
                              AppliedChange &applied);
    Outcome identify_device(uint16_t device);
    Outcome identify_interface(uint16_t device, uint16_t interface_);

    // Called once `applied` (of any backend) is durable: a change this
    // backend holds for after the file is carried out now; a refusal is
    // answered to the client and the file is put back. Virtual only so that a
    // test can stand in for a device that refuses.
    virtual Outcome complete(const AppliedChange &applied);
    // Puts back a value served before (the undo of a change that could not be
    // made durable, or that the device refused). A device or interface that
    // is gone, or another backend's, is skipped.
    virtual void restore(const StateChange &change) = 0;

protected:
    // How a field's change is made durable.
    enum class Durability {
        device_first,       // the device takes it at the set; a failed file write puts it back (restore)
        file_then_device,   // held at the set (readers see it); the device takes it once the file has it
    };
    struct DeviceFacts {
        uint64_t serial = 0;
        uint16_t interfaces = 0;
        std::string name;
        std::string firmware_version;
        uint64_t firmware_ean = 0;
        uint64_t hardware_ean = 0;
    };
    struct PortFacts {
        uint64_t serial = 0;  // the device's
        Ttw_interface_type type = TW_INTERFACE_T;
    };

    // Inventory. The number of devices now (a backend may read them again
    // first); a device's facts, TW_STATUS_UNKNOWN_DEVICE for none; an
    // interface's, TW_STATUS_UNKNOWN_DEVICE or _INTERFACE for none. Until the
    // next of these, the hooks below may take the device and interface as found.
    virtual uint16_t count_devices() = 0;
    virtual Outcome device_facts(uint16_t device, DeviceFacts &facts) = 0;
    virtual Outcome port_facts(uint16_t device, uint16_t interface_, PortFacts &facts) = 0;
    // The number interface_listing answers; 0 unless the backend says otherwise.
    virtual Outcome read_listing(uint16_t device, uint64_t &listing);

    // Reads. `undo` is the name a change's undo puts back (the host: the
    // interface's alias, which may be none while the name shown is not).
    virtual Outcome read_interface_name(uint16_t device, uint16_t interface_, std::string &shown,
                                        std::string &undo) = 0;
    virtual Outcome read_interface_status(uint16_t device, uint16_t interface_, const PortFacts &port,
                                          Ttw_interface_status &status) = 0;
    // Ethernet interfaces only.
    virtual Outcome read_mode_word(uint16_t device, uint16_t interface_, uint16_t &mode) = 0;
    // CAN interfaces only.
    virtual Outcome read_can_settings(uint16_t device, uint16_t interface_, CanSettings &settings) = 0;
    virtual Outcome read_can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state) = 0;
    // Restarts the bus-off CAN controller of the interface (the core has
    // checked that it is bus-off). A controller without a restart by hand
    // refuses.
    virtual Outcome restart_controller(uint16_t device, uint16_t interface_);
    // Ethernet interfaces only.
    virtual Outcome read_eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics) = 0;
    virtual Outcome begin_cable_test(uint16_t device, uint16_t interface_) = 0;
    virtual Outcome read_cable_test(uint16_t device, uint16_t interface_, CableTestReport &report) = 0;
    // 10BASE-T1S interfaces only; a port without PLCA answers its absence's reason.
    virtual Outcome read_plca(uint16_t device, uint16_t interface_, PlcaReading &reading) = 0;
    // How the log names an interface ("interface 1 of device 42").
    virtual std::string interface_label(uint16_t device, uint16_t interface_, uint64_t serial);

    // Changes. Whether the device `device` may take `applied` on the port it
    // names (the backend may note its own handle on it in applied.target);
    // the refusal, with its reason, otherwise. Nothing is changed yet.
    virtual Outcome admit(uint16_t device, AppliedChange &applied) = 0;
    virtual Durability durability(StateChange::Field field) const = 0;
    // The device takes the change: at the set for device_first fields (it may
    // note in `applied` what the device made of it), from complete() for the
    // others. A refusal leaves the device as it was.
    virtual Outcome carry_out(AppliedChange &applied) = 0;
    // A file_then_device change served until it is durable.
    virtual void hold(const AppliedChange &) {}
    // Blinks the device, or one interface of it, for kIdentifySeconds;
    // `what` names it for the backend's own log lines.
    virtual Outcome identify(uint16_t device, std::optional<uint16_t> interface_, const std::string &what) = 0;

private:
    // The change made through the backend: admitted, then carried out or held.
    Outcome make(uint16_t device, AppliedChange &applied);
    Outcome find_typed(uint16_t device, uint16_t interface_, PortFacts &port, bool (*gate)(Ttw_interface_type));
};

// The backends served, in the order of the one device list clients see.
using DeviceBackends = std::vector<DeviceBackend *>;
