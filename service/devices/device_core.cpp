// The device core: every operation written once, above the backends' hooks
// (see device_backend.h for the order each follows).
#include "devices/device_backend.h"

#include "base/service_log.h"
#include "tidewell/interface_types.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"

namespace {

// A refusal as the log gives it.
std::string refusal_line(const std::string &what, const Outcome &outcome)
{
    return what + " refused: " +
           (outcome.reason.empty() ? "status " + std::to_string(outcome.status) : outcome.reason);
}

// A set the backend refused before it began (it could not read the value
// replaced), logged with the reason.
Outcome logged(const std::string &what, Outcome outcome)
{
    log_event(refusal_line(what, outcome));
    return outcome;
}

std::string device_label(uint64_t serial)
{
    return "device " + std::to_string(serial);
}

// "500 kbit/s" as the log writes a CAN setting: the rates in bit/s.
std::string can_text(const CanSettings &settings)
{
    return std::to_string(settings.bitrate) + " bit/s" +
           (settings.data_bitrate ? ", data phase " + std::to_string(settings.data_bitrate) + " bit/s" : "");
}

// "on, node 1 of 8" as the log writes PLCA settings.
std::string plca_text(const PlcaSettings &settings)
{
    return std::string(settings.enabled ? "on" : "off") + ", node " + std::to_string(settings.node_id) + " of " +
           std::to_string(settings.node_count) + ", TO timer " + std::to_string(settings.to_timer) + ", burst " +
           std::to_string(settings.burst_count) + "/" + std::to_string(settings.burst_timer);
}

bool is_t1s_type(Ttw_interface_type type)
{
    return type == TW_INTERFACE_T1S;
}

} // namespace

Outcome DeviceBackend::scan_for_devices(uint16_t &count)
{
    count = count_devices();
    return {};
}

Outcome DeviceBackend::num_interfaces(uint16_t device, uint16_t &count)
{
    DeviceFacts facts;
    if (Outcome outcome = device_facts(device, facts); outcome.failed())
        return outcome;
    count = facts.interfaces;
    return {};
}

Outcome DeviceBackend::device_name(uint16_t device, std::string &name)
{
    DeviceFacts facts;
    if (Outcome outcome = device_facts(device, facts); outcome.failed())
        return outcome;
    name = std::move(facts.name);
    return {};
}

Outcome DeviceBackend::firmware_version(uint16_t device, std::string &version)
{
    DeviceFacts facts;
    if (Outcome outcome = device_facts(device, facts); outcome.failed())
        return outcome;
    version = std::move(facts.firmware_version);
    return {};
}

Outcome DeviceBackend::serial_number(uint16_t device, uint64_t &serial)
{
    DeviceFacts facts;
    if (Outcome outcome = device_facts(device, facts); outcome.failed())
        return outcome;
    serial = facts.serial;
    return {};
}

Outcome DeviceBackend::firmware_ean(uint16_t device, uint64_t &ean)
{
    DeviceFacts facts;
    if (Outcome outcome = device_facts(device, facts); outcome.failed())
        return outcome;
    ean = facts.firmware_ean;
    return {};
}

Outcome DeviceBackend::hardware_ean(uint16_t device, uint64_t &ean)
{
    DeviceFacts facts;
    if (Outcome outcome = device_facts(device, facts); outcome.failed())
        return outcome;
    ean = facts.hardware_ean;
    return {};
}

Outcome DeviceBackend::interface_listing(uint16_t device, uint64_t &listing)
{
    return read_listing(device, listing);
}

Outcome DeviceBackend::read_listing(uint16_t device, uint64_t &listing)
{
    DeviceFacts facts;
    listing = 0;
    return device_facts(device, facts);
}

std::string DeviceBackend::interface_label(uint16_t, uint16_t interface_, uint64_t serial)
{
    return "interface " + std::to_string(interface_) + " of " + device_label(serial);
}

Outcome DeviceBackend::interface_name(uint16_t device, uint16_t interface_, std::string &name)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    std::string undo;
    return read_interface_name(device, interface_, name, undo);
}

Outcome DeviceBackend::interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    return read_interface_status(device, interface_, port, status);
}

Outcome DeviceBackend::eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    // A CAN or LIN interface answers 0 rather than a refusal: readers ask every
    // interface for its modes.
    if (!is_ethernet_type(port.type)) {
        mode = 0;
        return {};
    }
    return read_mode_word(device, interface_, mode);
}

Outcome DeviceBackend::find_typed(uint16_t device, uint16_t interface_, PortFacts &port,
                                  bool (*gate)(Ttw_interface_type))
{
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    return gate(port.type) ? Outcome{} : Outcome{TW_STATUS_INVALID_INTERFACE};
}

Outcome DeviceBackend::can_settings(uint16_t device, uint16_t interface_, CanSettings &settings)
{
    PortFacts port;
    if (Outcome outcome = find_typed(device, interface_, port, is_can_type); outcome.failed())
        return outcome;
    return read_can_settings(device, interface_, settings);
}

Outcome DeviceBackend::can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state)
{
    PortFacts port;
    if (Outcome outcome = find_typed(device, interface_, port, is_can_type); outcome.failed())
        return outcome;
    return read_can_bus_state(device, interface_, state);
}

Outcome DeviceBackend::restart_can(uint16_t device, uint16_t interface_)
{
    PortFacts port;
    if (Outcome outcome = find_typed(device, interface_, port, is_can_type); outcome.failed())
        return outcome;
    const std::string what = interface_label(device, interface_, port.serial) + " CAN controller restart";
    CanBusState state;
    if (Outcome outcome = read_can_bus_state(device, interface_, state); outcome.failed())
        return logged(what, outcome);
    if (state.state != TW_CAN_STATE_BUS_OFF)
        return logged(what, {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE,
                             "the controller is not bus-off (" + std::string(can_state_name(state.state)) +
                                 "): nothing to restart"});
    Outcome outcome = restart_controller(device, interface_);
    log_event(outcome.failed() ? refusal_line(what, outcome) : what);
    return outcome;
}

Outcome DeviceBackend::restart_controller(uint16_t, uint16_t)
{
    return {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE,
            "the controller restarts by itself after its restart delay"};
}

Outcome DeviceBackend::eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics)
{
    PortFacts port;
    if (Outcome outcome = find_typed(device, interface_, port, is_ethernet_type); outcome.failed())
        return outcome;
    return read_eth_diagnostics(device, interface_, diagnostics);
}

Outcome DeviceBackend::start_cable_test(uint16_t device, uint16_t interface_)
{
    PortFacts port;
    if (Outcome outcome = find_typed(device, interface_, port, is_ethernet_type); outcome.failed())
        return outcome;
    const std::string what = interface_label(device, interface_, port.serial) + " cable test";
    CableTestReport report;
    if (Outcome outcome = read_cable_test(device, interface_, report); outcome.failed())
        return logged(what, outcome);
    // One test per port at a time: a second start would only restart the first.
    if (report.state == CableTestState::running)
        return logged(what, {TW_STATUS_OPERATION_FAILED, "a cable test is running on this interface"});
    Outcome outcome = begin_cable_test(device, interface_);
    log_event(outcome.failed() ? refusal_line(what, outcome) : what + " started");
    return outcome;
}

Outcome DeviceBackend::cable_test_result(uint16_t device, uint16_t interface_, CableTestReport &report)
{
    PortFacts port;
    if (Outcome outcome = find_typed(device, interface_, port, is_ethernet_type); outcome.failed())
        return outcome;
    return read_cable_test(device, interface_, report);
}

Outcome DeviceBackend::plca_settings(uint16_t device, uint16_t interface_, PlcaReading &reading)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    if (!is_t1s_type(port.type))
        return {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, plca_absence_reason(PlcaAbsence::not_t1s)};
    return read_plca(device, interface_, reading);
}

Outcome DeviceBackend::set_plca_settings(uint16_t device, uint16_t interface_, const PlcaSettings &settings,
                                         AppliedChange &applied)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    if (!is_t1s_type(port.type))
        return {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, plca_absence_reason(PlcaAbsence::not_t1s)};
    if (const PlcaVerdict verdict = check_plca_settings(settings); !verdict.accepted())
        return {verdict.status, verdict.reason};
    PlcaReading old;
    if (Outcome outcome = read_plca(device, interface_, old); outcome.failed())
        return logged(interface_label(device, interface_, port.serial) + " PLCA settings change", outcome);
    const StateChange change = StateChange::plca_settings(port.serial, interface_, settings);
    applied = {change, change.with_plca(old.settings),
               interface_label(device, interface_, port.serial) + " PLCA settings changed from " +
                   plca_text(old.settings) + " to " + plca_text(settings)};
    return make(device, applied);
}

Outcome DeviceBackend::make(uint16_t device, AppliedChange &applied)
{
    if (Outcome outcome = admit(device, applied); outcome.failed()) {
        log_event(refusal_line(applied.description, outcome));
        return outcome;
    }
    if (durability(applied.change.field) == Durability::file_then_device) {
        hold(applied);
        return {};
    }
    Outcome outcome = carry_out(applied);
    if (outcome.failed())
        log_event(refusal_line(applied.description, outcome));
    return outcome;
}

Outcome DeviceBackend::set_device_name(uint16_t device, const std::string &name, AppliedChange &applied)
{
    DeviceFacts facts;
    if (Outcome outcome = device_facts(device, facts); outcome.failed())
        return outcome;
    if (const Ttw_status status = check_name(name))
        return status;
    const StateChange change = StateChange::device_name(facts.serial, name);
    applied = {change, change.with_name(facts.name),
               device_label(facts.serial) + " renamed from \"" + facts.name + "\" to \"" + name + "\""};
    return make(device, applied);
}

Outcome DeviceBackend::set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                                          AppliedChange &applied)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    if (const Ttw_status status = check_name(name))
        return status;
    std::string shown;
    std::string undo;
    if (Outcome outcome = read_interface_name(device, interface_, shown, undo); outcome.failed())
        return logged(interface_label(device, interface_, port.serial) + " rename", outcome);
    const StateChange change = StateChange::interface_name(port.serial, interface_, name);
    applied = {change, change.with_name(undo),
               interface_label(device, interface_, port.serial) + " renamed from \"" + shown + "\" to \"" + name +
                   "\""};
    return make(device, applied);
}

Outcome DeviceBackend::set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode,
                                              AppliedChange &applied)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    if (const Ttw_status status = check_mode_word(port.type, mode))
        return {status, mode_word_refusal_reason(port.type, mode)};
    uint16_t old_mode = 0;
    if (Outcome outcome = read_mode_word(device, interface_, old_mode); outcome.failed())
        return logged(interface_label(device, interface_, port.serial) + " link modes change", outcome);
    const StateChange change = StateChange::link_modes(port.serial, interface_, mode);
    applied = {change, change.with_mode(old_mode),
               interface_label(device, interface_, port.serial) + " link modes changed from " + hex_word(old_mode) +
                   " to " + hex_word(mode)};
    return make(device, applied);
}

Outcome DeviceBackend::set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                                        AppliedChange &applied)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    // The rule gates the type too.
    if (const Ttw_status status = check_can_settings(port.type, settings))
        return {status, can_settings_refusal_reason(port.type, settings)};
    CanSettings old_settings;
    if (Outcome outcome = read_can_settings(device, interface_, old_settings); outcome.failed())
        return logged(interface_label(device, interface_, port.serial) + " CAN settings change", outcome);
    // As asked: what the controller makes of a sample point of 0 is the
    // backend's to note when it carries the change out.
    const StateChange change = StateChange::can_settings(port.serial, interface_, settings);
    applied = {change, change.with_can(old_settings),
               interface_label(device, interface_, port.serial) + " CAN settings changed from " +
                   can_text(old_settings) + " to " + can_text(settings_in_force(settings))};
    return make(device, applied);
}

Outcome DeviceBackend::identify_device(uint16_t device)
{
    DeviceFacts facts;
    if (Outcome outcome = device_facts(device, facts); outcome.failed())
        return outcome;
    const std::string what = device_label(facts.serial) + " identifying";
    Outcome outcome = identify(device, std::nullopt, what);
    log_event(outcome.failed() ? refusal_line(what, outcome)
                               : what + " for " + std::to_string(kIdentifySeconds) + " s");
    return outcome;
}

Outcome DeviceBackend::identify_interface(uint16_t device, uint16_t interface_)
{
    PortFacts port;
    if (Outcome outcome = port_facts(device, interface_, port); outcome.failed())
        return outcome;
    const std::string what = interface_label(device, interface_, port.serial) + " identifying";
    Outcome outcome = identify(device, interface_, what);
    log_event(outcome.failed() ? refusal_line(what, outcome)
                               : what + " for " + std::to_string(kIdentifySeconds) + " s");
    return outcome;
}

Outcome DeviceBackend::complete(const AppliedChange &applied)
{
    if (durability(applied.change.field) != Durability::file_then_device)
        return {};  // the device has it since the set
    AppliedChange carried = applied;
    Outcome outcome = carry_out(carried);
    if (outcome.failed())
        log_event(refusal_line(applied.description, outcome));
    return outcome;
}
