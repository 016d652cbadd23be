#include "devices/simulated_backend.h"

#include <algorithm>

#include "devices/can_bus.h"
#include "devices/interface_link.h"
#include "devices/interface_status.h"
#include "base/service_log.h"
#include "devices/sim_port_rule.h"
#include "tidewell/can_bus_state.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/plca_segment.h"
#include "tidewell/interface_status_record.h"

SimulatedBackend::SimulatedBackend(DeviceSet devices) : devices_(std::move(devices))
{
    // Starts the clock of each bus at load time; otherwise it would start at the first status
    // request.
    note_can_buses();
}

void SimulatedBackend::replace_devices(DeviceSet devices)
{
    devices_ = std::move(devices);
    // can_buses_ is not cleared, so a bus whose members come back with the same settings in the
    // same order keeps its elapsed time, and a changed one starts over.
    note_can_buses();
}

void SimulatedBackend::note_can_buses()
{
    for (size_t d = 0; d < devices_.size(); ++d) {
        for (const SimInterface &port : devices_[d].interfaces) {
            // Called for its side effect on the bus history; the state is dropped. Further ports
            // on the same bus find the settings unchanged and leave the time alone.
            if (port.can_bus)
                bus_state_of(d, port);
        }
    }
}

void SimulatedBackend::log_link(size_t device, size_t interface_)
{
    const LinkResolution link = resolve_interface_link(devices_, device, interface_);
    if (link.outcome == LinkOutcome::NotCabled)
        return;
    const std::string modes =
        " (running " + hex_word(link.running_mode_a) + ", far end " + hex_word(link.running_mode_b) + ")";
    log_event("link of interface " + std::to_string(interface_) + " of device " + std::to_string(devices_[device].serial) +
              ": " + std::string(link_outcome_text(link.outcome)) + (link.up() ? modes : ""));
}

// Returns null when no device has the serial, and the first one if several do. The pointer goes
// into devices_ and must not be kept across replace_devices.
SimDevice *SimulatedBackend::by_serial(uint64_t serial)
{
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [serial](const SimDevice &device) { return device.serial == serial; });
    return found == devices_.end() ? nullptr : &*found;
}

uint16_t SimulatedBackend::count_devices()
{
    return static_cast<uint16_t>(devices_.size());
}

Outcome SimulatedBackend::device_facts(uint16_t device, DeviceFacts &facts)
{
    if (device >= devices_.size())
        return TW_STATUS_UNKNOWN_DEVICE;
    const SimDevice &found = devices_[device];
    facts = {found.serial,         static_cast<uint16_t>(found.interfaces.size()), found.name,
             found.firmware_version, found.firmware_ean,                             found.hardware_ean};
    return {};
}

Outcome SimulatedBackend::port_facts(uint16_t device, uint16_t interface_, PortFacts &facts)
{
    if (device >= devices_.size())
        return TW_STATUS_UNKNOWN_DEVICE;
    if (interface_ >= devices_[device].interfaces.size())
        return TW_STATUS_UNKNOWN_INTERFACE;
    facts = {devices_[device].serial, port(device, interface_).type};
    return {};
}

Outcome SimulatedBackend::read_interface_name(uint16_t device, uint16_t interface_, std::string &shown,
                                              std::string &undo)
{
    shown = undo = port(device, interface_).name;
    return {};
}

Outcome SimulatedBackend::read_interface_status(uint16_t device, uint16_t interface_, const PortFacts &,
                                                Ttw_interface_status &status)
{
    status = interface_status_of(devices_, device, interface_);
    if (cable_test_running(device, interface_))
        status = interface_status_record(status.type_, false, 0);
    return {};
}

Outcome SimulatedBackend::read_mode_word(uint16_t device, uint16_t interface_, uint16_t &mode)
{
    mode = port(device, interface_).configured_mode;
    return {};
}

Outcome SimulatedBackend::read_can_settings(uint16_t device, uint16_t interface_, CanSettings &settings)
{
    settings = port(device, interface_).can;
    return {};
}

Outcome SimulatedBackend::read_can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state)
{
    state = bus_state_of(device, port(device, interface_));
    log_bus_state(device, interface_, state);
    return {};
}

Outcome SimulatedBackend::admit(uint16_t device, AppliedChange &applied)
{
    if (applied.change.field != StateChange::Field::link_modes)
        return {};
    std::string reason = capability_refusal_reason(port(device, applied.change.interface_), applied.change.mode);
    if (reason.empty())
        return {};
    return {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, std::move(reason)};
}

namespace {

// T1 and T1S run on one pair, BASE-T on four.
uint8_t pairs_of(Ttw_interface_type type)
{
    return type == TW_INTERFACE_T ? 4 : 1;
}

LinkDownReason reason_of(LinkOutcome outcome)
{
    const auto state = [](std::string_view word) { return link_down_state_of_word(word).value_or(0); };
    switch (outcome) {
    case LinkOutcome::NotCabled: return {state("no-cable"), 0};
    case LinkOutcome::CableFault: return {state("cable-issue"), 0};
    case LinkOutcome::RoleConflict:
    case LinkOutcome::AnegAgainstFixed:
    case LinkOutcome::NoCommonSpeed: return {state("autoneg"), 0};
    default: return {state("link-logical-mismatch"), 0};
    }
}

} // namespace

Outcome SimulatedBackend::read_eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics)
{
    const LinkResolution link = resolve_interface_link(devices_, device, interface_);
    const bool testing = cable_test_running(device, interface_);
    const bool up = link.up() && !testing;
    diagnostics = {};
    diagnostics.sqi = signal_quality(up, port(device, interface_).sqi, 7);
    if (!up) {
        // A test in progress drops the link as a cable issue, as the kernel reports it.
        const LinkDownReason reason =
            testing ? LinkDownReason{link_down_state_of_word("cable-issue").value_or(0), 0} : reason_of(link.outcome);
        diagnostics.link_down = reason;
    }
    return {};
}

bool SimulatedBackend::cable_test_running(size_t device, size_t interface_) const
{
    const auto running = [this](size_t d, size_t i) {
        const auto found = cable_tests_.find({devices_[d].serial, i});
        return found != cable_tests_.end() && std::chrono::steady_clock::now() - found->second < kSimulatedCableTestTime;
    };
    const SimInterface &near_port = devices_[device].interfaces[interface_];
    return running(device, interface_) || (near_port.cable && running(near_port.cable->device, near_port.cable->interface_));
}

std::vector<CablePairResult> SimulatedBackend::cable_test_pairs(size_t device, size_t interface_) const
{
    const SimInterface &near_port = devices_[device].interfaces[interface_];
    std::optional<CableFault> fault = near_port.cable_fault;
    if (!fault && near_port.cable)
        fault = devices_[near_port.cable->device].interfaces[near_port.cable->interface_].cable_fault;
    const bool connected = near_port.cable || near_port.partner || near_port.t1s_segment;
    std::vector<CablePairResult> pairs;
    for (uint8_t pair = 0; pair < pairs_of(near_port.type); ++pair) {
        if (fault)
            pairs.push_back({pair, fault->kind, fault->distance_cm});
        else
            // Nothing at the far end reflects as an open pair of unknown length.
            pairs.push_back({pair, connected ? CableTestResult::ok : CableTestResult::open, std::nullopt});
    }
    return pairs;
}

Outcome SimulatedBackend::begin_cable_test(uint16_t device, uint16_t interface_)
{
    cable_tests_[{devices_[device].serial, interface_}] = std::chrono::steady_clock::now();
    return {};
}

Outcome SimulatedBackend::read_cable_test(uint16_t device, uint16_t interface_, CableTestReport &report)
{
    report = {};
    const auto found = cable_tests_.find({devices_[device].serial, interface_});
    if (found == cable_tests_.end())
        return {};
    if (std::chrono::steady_clock::now() - found->second < kSimulatedCableTestTime) {
        report.state = CableTestState::running;
        return {};
    }
    report.state = CableTestState::done;
    report.pairs = cable_test_pairs(device, interface_);
    return {};
}

Outcome SimulatedBackend::read_plca(uint16_t device, uint16_t interface_, PlcaReading &reading)
{
    const SimInterface &near_port = port(device, interface_);
    reading = {};
    reading.settings = near_port.plca;
    std::vector<PlcaSegmentMember> members;
    if (near_port.t1s_segment) {
        for (const SimDevice &other : devices_) {
            for (size_t i = 0; i < other.interfaces.size(); ++i) {
                if (other.interfaces[i].t1s_segment == near_port.t1s_segment)
                    members.push_back({other.interfaces[i].name, other.interfaces[i].plca});
            }
        }
        reading.segment_problems = plca_segment_problems(members);
    } else {
        members.push_back({"", near_port.plca});  // alone: up only as its own coordinator
    }
    reading.status_up = plca_member_up(near_port.plca, members);
    return {};
}

Outcome SimulatedBackend::carry_out(AppliedChange &applied)
{
    if (applied.change.field == StateChange::Field::can_settings)
        applied.change.can = settings_in_force(applied.change.can);  // a controller's own sample points
    // A change and an undo alike put a value in force.
    restore(applied.change);
    return {};
}

void SimulatedBackend::restore(const StateChange &change)
{
    SimDevice *device = by_serial(change.serial);
    if (!device)
        return;
    if (change.field == StateChange::Field::device_name) {
        device->name = change.name;
        return;
    }
    if (change.interface_ >= device->interfaces.size())
        return;
    SimInterface &port = device->interfaces[change.interface_];
    switch (change.field) {
    case StateChange::Field::interface_name: port.name = change.name; return;
    case StateChange::Field::can_settings: port.can = change.can; return;
    case StateChange::Field::plca_settings: port.plca = change.plca; return;
    case StateChange::Field::link_modes:
        port.configured_mode = change.mode;
        log_link(static_cast<size_t>(device - devices_.data()), change.interface_);
        return;
    case StateChange::Field::device_name: return;
    }
}

// Collects the settings of all ports on the same bus, across devices, in device and interface
// order, then resolves them together and picks out this port's entry. port must refer to an
// element of devices_, because it is recognised by its address.
CanBusState SimulatedBackend::bus_state_of(size_t device, const SimInterface &port)
{
    // Alone, an interface has nobody to disagree with.
    if (!port.can_bus)
        return {TW_CAN_STATE_ERROR_ACTIVE, 0, 0};
    std::vector<CanSettings> members;
    size_t position = 0;
    for (size_t d = 0; d < devices_.size(); ++d) {
        for (const SimInterface &member : devices_[d].interfaces) {
            // port.can_bus is known to be set here, so ports without a bus never match.
            if (member.can_bus != port.can_bus)
                continue;
            // The size before the push is the index this port is about to get. A copy of the port
            // would never match and position would stay 0.
            if (d == device && &member == &port)
                position = members.size();
            members.push_back(member.can);
        }
    }
    // The time counts from the last change to any member, whether set through
    // the library, put back, or reloaded from the configuration.
    const auto now = std::chrono::steady_clock::now();
    // Creates an empty history the first time a bus is seen.
    CanBusHistory &history = can_buses_[*port.can_bus];
    // Compares the whole list, so a member added, removed or moved to another place restarts the
    // time just as a new bitrate does. A since still at the clock's epoch counts as not started.
    if (history.settings != members || history.since == std::chrono::steady_clock::time_point{}) {
        history.settings = members;
        history.since = now;
    }
    // A change noted at 10 s and read at 12.5 s gives 2500 ms.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - history.since);
    // Relies on resolve_can_bus returning one state per member in the order given; at() throws if
    // there are fewer.
    return resolve_can_bus(members, static_cast<uint64_t>(elapsed.count())).at(position);
}

void SimulatedBackend::log_bus_state(size_t device, size_t interface_, const CanBusState &state)
{
    // Keyed by serial number, so the last logged state stays with its device when a reload changes
    // the indices.
    const auto key = std::make_pair(devices_[device].serial, interface_);
    const auto last = logged_bus_states_.find(key);
    // Only a change of state is logged: error counters that move within one state stay silent, and
    // repeated polling does not fill the log. The first reading of an interface has no entry and
    // is logged.
    if (last != logged_bus_states_.end() && last->second.state == state.state)
        return;
    logged_bus_states_[key] = state;
    log_event("CAN interface " + std::to_string(interface_) + " of device " + std::to_string(devices_[device].serial) +
              ": " + std::string(can_state_name(state.state)));
}
