#include "devices/host/host_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <net/if.h>

#include "base/service_log.h"
#include "devices/host/can_timing_check.h"
#include "devices/host/kernel_errors.h"
#include "devices/host/link_mode_mapping.h"
#include "devices/host/privileges.h"
#include "devices/host/role_settling.h"
#include "devices/host/startup_reconciliation.h"
#include "tidewell/interface_types.h"
#include "tidewell/name_rules.h"

namespace {

// A port that waited for its turn to blink and did not (answered 0 long before).
void log_missed_identify(const std::string &ifname, int error)
{
    log_event(error == EBUSY ? ifname + " not identified: another program kept the kernel's port identification busy"
                             : ifname + " not identified: " + std::strerror(error));
}

// The name an interface is served under: its alias, else its name. An alias
// that is no valid name (longer than a name may be, say) is not served: the
// interface name is, as when there is no alias.
std::string shown_name(const HostLink &link)
{
    const std::string alias = shown(link.alias);
    return alias.empty() || check_name(alias) != TW_STATUS_SUCCESS ? shown(link.name) : alias;
}

// A write without CAP_NET_ADMIN.
Outcome write_refusal()
{
    return {TW_STATUS_OPERATION_NOT_PERMITTED,
            "pellion-service lacks CAP_NET_ADMIN, so host interfaces are read only "
            "(the pellion-service-host unit grants it)"};
}

constexpr const char *kNotListed = "the interface is gone or no longer the one listed";

}  // namespace

HostBackend::HostBackend(HostSelection selection, PersistedState remembered, std::set<uint64_t> taken,
                         std::string take_down_path)
    : served_(kernel_, std::move(selection), std::move(taken)), remembered_(std::move(remembered)),
      take_downs_(std::move(take_down_path)), identifier_(HostKernel::identify_port, log_missed_identify)
{
}

bool HostBackend::start(std::string &error)
{
    std::string what;
    if (const int code = kernel_.open(what)) {
        error = "host interfaces: cannot open the " + what + ": " + std::strerror(code);
        return false;
    }
    const std::string refusal = network_administration_refusal();
    can_write_ = refusal.empty();
    log_event(can_write_ ? "host interfaces: CAP_NET_ADMIN held, changes reach the kernel"
                         : "host interfaces: " + refusal + ", read only (changes answer \"not permitted\")");
    take_downs_.load();
    served_.start();
    dropped_at_start_ = reconcile_at_start(kernel_, served_.devices(), remembered_, can_write_);
    can_recovery_.follow(served_.devices(), remembered_, can_write_);
    log_event("host interfaces: serving " + std::to_string(served_.devices().size()) +
              " devices: " + serials_of(served_.devices()));
    return true;
}

uint16_t HostBackend::count_devices()
{
    served_.take_notifications();
    // A scan may be the first to read a port that came back.
    can_recovery_.follow(served_.devices(), remembered_, can_write_);
    return static_cast<uint16_t>(std::min<size_t>(served_.devices().size(), 0xFFFF));
}

Outcome HostBackend::device_facts(uint16_t device, DeviceFacts &facts)
{
    Ttw_status status = TW_STATUS_SUCCESS;
    const HostDevice *found = served_.find(device, status);
    if (!found)
        return status;
    const auto entry = remembered_.find(found->serial);
    facts.serial = found->serial;
    facts.interfaces = static_cast<uint16_t>(found->interfaces.size());
    facts.name = entry != remembered_.end() && entry->second.name ? *entry->second.name : shown(found->default_name);
    facts.firmware_version = printable_name(firmware_text(found->interfaces.front().driver));
    facts.firmware_ean = facts.hardware_ean = 0;  // host hardware carries no EAN
    return {};
}

Outcome HostBackend::port_facts(uint16_t device, uint16_t interface_, PortFacts &facts)
{
    Ttw_status status = TW_STATUS_SUCCESS;
    const HostInterface *found = served_.find(device, interface_, status);
    if (!found)
        return status;
    facts = {served_.devices()[device].serial, found->type};
    return {};
}

Outcome HostBackend::read_listing(uint16_t device, uint64_t &listing)
{
    Ttw_status status = TW_STATUS_SUCCESS;
    const HostDevice *found = served_.find(device, status);
    if (!found)
        return status;
    listing = ::listing_of(*found);
    return {};
}

std::string HostBackend::interface_label(uint16_t device, uint16_t interface_, uint64_t serial)
{
    return "interface " + std::to_string(interface_) + " (" + shown(port(device, interface_).link.name) +
           ") of device " + std::to_string(serial);
}

Outcome HostBackend::confirm(const StateChange &change, const std::string &target, HostInterface *&found,
                             HostLink &now)
{
    found = served_.confirm(change.serial, change.interface_, target, now);
    return found ? Outcome{} : Outcome{TW_STATUS_UNKNOWN_INTERFACE, kNotListed};
}

Outcome HostBackend::read_interface_name(uint16_t device, uint16_t interface_, std::string &name, std::string &undo)
{
    HostInterface &entry = port(device, interface_);
    HostLink now;
    if (!served_.confirm(served_.devices()[device].serial, interface_, target_of(entry.link), now))
        return TW_STATUS_UNKNOWN_INTERFACE;
    entry.link.alias = now.alias;
    name = shown_name(now);
    undo = now.alias;  // an interface without an alias gets none back
    return {};
}

Outcome HostBackend::read_interface_status(uint16_t device, uint16_t interface_, const PortFacts &facts,
                                           Ttw_interface_status &status)
{
    const uint32_t index = port(device, interface_).link.index;
    if (!is_ethernet_type(facts.type)) {
        HostLink now;
        if (const int error = kernel_.link(index, now))
            return status_from_errno(error, ErrorScope::interface_);
        status = interface_status_record(facts.type, false, 0);
        return {};
    }
    bool up = false;
    if (const int error = kernel_.link_detected(index, up))
        return status_from_errno(error, ErrorScope::interface_);
    LinkModesInfo modes;
    const int error = kernel_.link_modes(index, modes);
    if (error && error != EOPNOTSUPP)
        return status_from_errno(error, ErrorScope::interface_);
    status = interface_status_record(facts.type, up, error ? 0 : running_word(modes, up));
    return {};
}

uint16_t HostBackend::remembered_word(uint64_t serial, uint16_t interface_) const
{
    const auto entry = remembered_.find(serial);
    if (entry == remembered_.end())
        return 0;
    const auto stored = entry->second.interfaces.find(interface_);
    return stored != entry->second.interfaces.end() && stored->second.mode ? *stored->second.mode : 0;
}

uint16_t HostBackend::current_word(uint64_t serial, uint16_t interface_, const HostInterface &entry,
                                   const LinkModesInfo &now) const
{
    // The word stored at the last write, while the kernel's configuration is
    // still what it asked for: it keeps what the kernel cannot tell (a free
    // role, say, or a fixed speed while the link is down).
    const uint16_t stored = remembered_word(serial, interface_);
    LinkModesRequest request;
    if (stored && request_for_word(entry.type, stored, now, request) == TW_STATUS_SUCCESS &&
        request_taken(request, now))
        return stored;
    return configured_word(entry.type, now);
}

Outcome HostBackend::read_mode_word(uint16_t device, uint16_t interface_, uint16_t &mode)
{
    const HostInterface &entry = port(device, interface_);
    LinkModesInfo modes;
    if (const int error = kernel_.link_modes(entry.link.index, modes))
        return status_from_errno(error, ErrorScope::interface_);
    mode = current_word(served_.devices()[device].serial, interface_, entry, modes);
    return {};
}

namespace {

Outcome not_read_yet(const std::string &what)
{
    return {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, what + " of host interfaces is not supported yet"};
}

} // namespace

Outcome HostBackend::read_can_settings(uint16_t device, uint16_t interface_, CanSettings &settings)
{
    HostLink now;
    if (const int error = kernel_.link(port(device, interface_).link.index, now))
        return status_from_errno(error, ErrorScope::interface_);
    // A virtual CAN carries frames at any rate: it has no timing to read.
    if (!now.can.settings)
        return {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, shown(now.name) + " has no bit timing (a virtual CAN)"};
    settings = *now.can.settings;
    return {};
}

Outcome HostBackend::read_can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state)
{
    HostLink now;
    if (const int error = kernel_.link(port(device, interface_).link.index, now))
        return status_from_errno(error, ErrorScope::interface_);
    state = now.can.bus;
    return {};
}


Outcome HostBackend::read_eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics)
{
    LinkStateInfo info;
    if (const int error = kernel_.link_diagnostics(port(device, interface_).link.index, info))
        return status_from_errno(error, ErrorScope::interface_);
    const bool up = info.link.value_or(false);
    diagnostics = {};
    diagnostics.sqi = signal_quality(up, info.sqi, info.sqi_max);
    diagnostics.link_down = link_down_reason(up, info.ext_state, info.ext_substate);
    diagnostics.link_down_count = info.ext_down_count;
    return {};
}

Outcome HostBackend::begin_cable_test(uint16_t, uint16_t)
{
    return not_read_yet("the cable test");
}

Outcome HostBackend::read_cable_test(uint16_t, uint16_t, CableTestReport &)
{
    return not_read_yet("the cable test");
}

Outcome HostBackend::read_plca(uint16_t device, uint16_t interface_, PlcaReading &reading)
{
    PlcaConfigInfo config;
    bool up = false;
    if (const int error = kernel_.plca(port(device, interface_).link.index, config, up)) {
        if (const std::optional<PlcaAbsence> absence = plca_absence_of(error, kernel_.ethtool_commands()))
            return {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, plca_absence_reason(*absence)};
        return status_from_errno(error, ErrorScope::interface_);
    }
    reading = {};
    reading.settings = plca_settings_of(config);
    reading.status_up = up;
    return {};
}

Outcome HostBackend::admit(uint16_t device, AppliedChange &applied)
{
    if (!can_write_)
        return write_refusal();
    const StateChange &change = applied.change;
    if (change.field == StateChange::Field::device_name)
        return {};  // the state file's alone
    // Read from the kernel, not written to it yet: refused before anything is stored.
    if (change.field == StateChange::Field::plca_settings)
        return not_read_yet("setting PLCA");
    HostInterface *found = nullptr;
    HostLink now;
    if (Outcome outcome = confirm(change, target_of(port(device, change.interface_).link), found, now);
        outcome.failed())
        return outcome;
    applied.target = target_of(found->link);
    if (change.field == StateChange::Field::can_settings) {
        // What the controller cannot run is refused before anything is
        // written; what it only comes near is taken, and the log says what runs.
        std::string runs;
        if (Outcome outcome = check_can_timing(now.can, change.can, shown(now.name), runs); outcome.failed())
            return outcome;
        if (!runs.empty())
            applied.description += ": " + shown(now.name) + " " + runs;
        return {};
    }
    if (change.field != StateChange::Field::link_modes)
        return {};
    // What the port cannot run is refused before anything is written.
    LinkModesInfo modes;
    if (const int error = kernel_.link_modes(found->link.index, modes))
        return status_from_errno(error, ErrorScope::interface_);
    LinkModesRequest request;
    if (const Ttw_status status = request_for_word(found->type, change.mode, modes, request))
        return {status, shown(found->link.name) + ": " + word_refusal_reason(found->type, change.mode, modes)};
    return {};
}

Outcome HostBackend::carry_out(AppliedChange &applied)
{
    const StateChange &change = applied.change;
    // No handle: a device name (nothing for the kernel) or another backend's change.
    if (applied.target.empty())
        return {};
    if (change.field == StateChange::Field::can_settings)
        return carry_out_can(applied);
    HostInterface *found = nullptr;
    HostLink now;
    if (Outcome outcome = confirm(change, applied.target, found, now); outcome.failed())
        return outcome;
    if (change.field == StateChange::Field::link_modes)
        return write_link_modes(*found, change.mode, applied.undo.mode);
    if (const NetlinkAck ack = kernel_.set_alias(now.index, change.name); ack.error)
        return kernel_refusal(ack, ErrorScope::interface_, "the kernel refused the alias of " + shown(now.name));
    found->link.alias = change.name;
    return {};
}

Outcome HostBackend::write_link_modes(const HostInterface &entry, uint16_t word, uint16_t served_word)
{
    const uint32_t index = entry.link.index;
    const std::string name = shown(entry.link.name);
    LinkModesInfo before;
    if (const int error = kernel_.link_modes(index, before))
        return status_from_errno(error, ErrorScope::interface_);
    LinkModesRequest request;
    if (const Ttw_status status = request_for_word(entry.type, word, before, request))
        return {status, name + ": " + word_refusal_reason(entry.type, word, before)};
    if (const NetlinkAck ack = kernel_.set_link_modes(index, request); ack.error)
        return kernel_refusal(ack, ErrorScope::interface_, "the kernel refused the link modes of " + name);
    LinkModesInfo after;
    int read_error = kernel_.link_modes(index, after);
    // A role shows only at the PHY's next poll (role_settling.h).
    if (!read_error)
        read_error = settle_role(kernel_, index, request, after);
    if (read_error || !request_taken(request, after)) {
        // A write the kernel took only in part is undone: a refused set changes nothing.
        kernel_.set_link_modes(index, request_restoring(entry.type, before, served_word));
        const Ttw_status status = read_error ? status_from_errno(read_error, ErrorScope::interface_)
                                             : Ttw_status{TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE};
        return {status, name + " did not take those link modes"};
    }
    return {};
}

Outcome HostBackend::carry_out_can(AppliedChange &applied)
{
    const StateChange &change = applied.change;
    HostInterface *found = nullptr;
    HostLink now;
    if (Outcome outcome = confirm(change, applied.target, found, now); outcome.failed())
        return outcome;
    const bool fd_capable = has_data_phase(found->type);
    Outcome outcome = can_writer_.write(now, change.serial, change.interface_, change.can, fd_capable);
    if (!outcome.failed())
        return {};
    // A refused write may have changed part of the timing: the whole timing
    // read before goes back as it was, never recalculated.
    HostLink after;
    if (const auto before = whole_timing_of(now.can); before && kernel_.link(now.index, after) == 0 &&
                                                      target_of(after) == applied.target &&
                                                      whole_timing_of(after.can) != before) {
        if (Outcome put_back = can_writer_.write(after, change.serial, change.interface_, *before, fd_capable);
            put_back.failed())
            log_event(shown(now.name) + " timing not put back: " + put_back.reason);
    }
    return outcome;
}

void HostBackend::restore(const StateChange &change)
{
    const std::vector<HostDevice> &devices = served_.devices();
    if (std::none_of(devices.begin(), devices.end(), [&](const HostDevice &d) { return d.serial == change.serial; }))
        return;
    // The kernel only ever gets durable values: the value served is all
    // there is to put back.
    record_change(remembered_, change);
}

Outcome HostBackend::restart_controller(uint16_t device, uint16_t interface_)
{
    if (!can_write_)
        return write_refusal();
    HostLink now;
    if (!served_.confirm(served_.devices()[device].serial, interface_, target_of(port(device, interface_).link), now))
        return {TW_STATUS_UNKNOWN_INTERFACE, kNotListed};
    if (const NetlinkAck ack = kernel_.restart_can(now.index); ack.error) {
        Outcome outcome = kernel_refusal(ack, ErrorScope::interface_, "the kernel did not restart " + shown(now.name));
        if (ack.error == EBUSY || ack.error == EINVAL || ack.error == EOPNOTSUPP)
            outcome.status = TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;  // not bus-off, down, or no restart
        return outcome;
    }
    return {};
}

Outcome HostBackend::identify(uint16_t device, std::optional<uint16_t> interface_, const std::string &)
{
    if (!can_write_)
        return write_refusal();
    const HostDevice &owner = served_.devices()[device];
    std::vector<std::string> ports;
    for (uint16_t i = 0; i < owner.interfaces.size(); ++i) {
        if (interface_ && *interface_ != i)
            continue;
        HostLink now;
        if (!served_.confirm(owner.serial, i, target_of(owner.interfaces[i].link), now))
            return interface_ ? TW_STATUS_UNKNOWN_INTERFACE : TW_STATUS_UNKNOWN_DEVICE;
        ports.push_back(now.name);
    }
    if (const int error = identifier_.start(ports, kIdentifySeconds))
        return {status_from_errno(error, interface_ ? ErrorScope::interface_ : ErrorScope::device),
                std::string("the kernel refused to identify: ") + std::strerror(error)};
    return {};
}
