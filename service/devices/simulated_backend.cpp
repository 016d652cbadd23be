#include "devices/simulated_backend.h"

#include <algorithm>

#include "devices/can_bus.h"
#include "devices/indexed_lookup.h"
#include "devices/interface_link.h"
#include "devices/link_state.h"
#include "base/service_log.h"
#include "devices/refusal_reason.h"
#include "devices/sim_port_rule.h"
#include "tidewell/can_bus_state.h"
#include "tidewell/interface_types.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"

SimulatedBackend::SimulatedBackend(DeviceSet devices) : devices_(std::move(devices))
{
    note_can_buses();
}

void SimulatedBackend::replace_devices(DeviceSet devices)
{
    devices_ = std::move(devices);
    note_can_buses();
}

void SimulatedBackend::note_can_buses()
{
    for (size_t d = 0; d < devices_.size(); ++d) {
        for (const SimInterface &port : devices_[d].interfaces) {
            if (port.can_bus)
                bus_state_of(d, port);
        }
    }
}

void SimulatedBackend::log_link(uint16_t device, uint16_t interface_)
{
    const LinkResolution link = resolve_interface_link(devices_, device, interface_);
    if (link.outcome == LinkOutcome::NotCabled)
        return;
    const std::string modes =
        " (running " + hex_word(link.running_mode_a) + ", far end " + hex_word(link.running_mode_b) + ")";
    log_event("link of interface " + std::to_string(interface_) + " of device " + std::to_string(devices_[device].serial) +
              ": " + std::string(link_outcome_text(link.outcome)) + (link.up() ? modes : ""));
}

Ttw_status SimulatedBackend::find(uint16_t device, SimDevice *&found)
{
    return find_device(devices_, device, found);
}

Ttw_status SimulatedBackend::find(uint16_t device, uint16_t interface_, SimInterface *&found)
{
    return find_interface(devices_, device, interface_, found);
}

SimDevice *SimulatedBackend::by_serial(uint64_t serial)
{
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [serial](const SimDevice &device) { return device.serial == serial; });
    return found == devices_.end() ? nullptr : &*found;
}

Ttw_status SimulatedBackend::scan_for_devices(uint16_t &count)
{
    count = static_cast<uint16_t>(devices_.size());
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::num_interfaces(uint16_t device, uint16_t &count)
{
    SimDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    count = static_cast<uint16_t>(found->interfaces.size());
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::device_name(uint16_t device, std::string &name)
{
    return read_device(device, &SimDevice::name, name);
}

Ttw_status SimulatedBackend::interface_name(uint16_t device, uint16_t interface_, std::string &name)
{
    SimInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    name = found->name;
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::firmware_version(uint16_t device, std::string &version)
{
    return read_device(device, &SimDevice::firmware_version, version);
}

Ttw_status SimulatedBackend::set_device_name(uint16_t device, const std::string &name, AppliedChange &applied)
{
    SimDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    if (const Ttw_status status = check_name(name))
        return status;
    const StateChange change = StateChange::device_name(found->serial, name);
    applied = {change, change.with_name(found->name),
               "device " + std::to_string(found->serial) + " renamed from \"" + found->name + "\" to \"" + name + "\""};
    found->name = name;
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                                                AppliedChange &applied)
{
    SimInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    if (const Ttw_status status = check_name(name))
        return status;
    const uint64_t serial = devices_[device].serial;
    const StateChange change = StateChange::interface_name(serial, interface_, name);
    applied = {change, change.with_name(found->name),
               "interface " + std::to_string(interface_) + " of device " + std::to_string(serial) + " renamed from \"" +
                   found->name + "\" to \"" + name + "\""};
    found->name = name;
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::serial_number(uint16_t device, uint64_t &serial)
{
    return read_device(device, &SimDevice::serial, serial);
}

Ttw_status SimulatedBackend::firmware_ean(uint16_t device, uint64_t &ean)
{
    return read_device(device, &SimDevice::firmware_ean, ean);
}

Ttw_status SimulatedBackend::hardware_ean(uint16_t device, uint64_t &ean)
{
    return read_device(device, &SimDevice::hardware_ean, ean);
}

Ttw_status SimulatedBackend::interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status)
{
    SimInterface *found = nullptr;
    if (const Ttw_status result = find(device, interface_, found))
        return result;
    status = interface_status_of(devices_, device, interface_);
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode)
{
    SimInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    // A CAN or LIN interface answers 0 rather than a refusal: readers ask every
    // interface for its modes.
    mode = is_ethernet_type(found->type) ? found->configured_mode : 0;
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode,
                                                    AppliedChange &applied)
{
    SimInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    if (const Ttw_status status = check_mode_word_noting_reason(found->type, mode))
        return status;
    if (const Ttw_status status = check_capability_noting_reason(*found, mode))
        return status;
    const uint64_t serial = devices_[device].serial;
    const StateChange change = StateChange::link_modes(serial, interface_, mode);
    applied = {change, change.with_mode(found->configured_mode),
               "interface " + std::to_string(interface_) + " of device " + std::to_string(serial) +
                   " link modes changed from " + hex_word(found->configured_mode) + " to " + hex_word(mode)};
    found->configured_mode = mode;
    log_link(device, interface_);
    return TW_STATUS_SUCCESS;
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
    if (change.field == StateChange::Field::interface_name) {
        port.name = change.name;
        return;
    }
    if (change.field == StateChange::Field::can_settings) {
        port.can = change.can;
        return;
    }
    port.configured_mode = change.mode;
    log_link(static_cast<uint16_t>(device - devices_.data()), change.interface_);
}

Ttw_status SimulatedBackend::find_can(uint16_t device, uint16_t interface_, SimInterface *&found)
{
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    return is_can_type(found->type) ? TW_STATUS_SUCCESS : TW_STATUS_INVALID_INTERFACE;
}

Ttw_status SimulatedBackend::can_settings(uint16_t device, uint16_t interface_, CanSettings &settings)
{
    SimInterface *found = nullptr;
    if (const Ttw_status status = find_can(device, interface_, found))
        return status;
    settings = found->can;
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                                              AppliedChange &applied)
{
    SimInterface *found = nullptr;
    if (const Ttw_status status = find_can(device, interface_, found))
        return status;
    if (const Ttw_status status = check_can_settings(found->type, settings))
        return status;
    const CanSettings running = settings_in_force(settings);
    const uint64_t serial = devices_[device].serial;
    const StateChange change = StateChange::can_settings(serial, interface_, running);
    applied = {change, change.with_can(found->can),
               "interface " + std::to_string(interface_) + " of device " + std::to_string(serial) +
                   " CAN settings changed from " + std::to_string(found->can.bitrate) + " to " +
                   std::to_string(running.bitrate) + " bit/s" +
                   (running.data_bitrate ? ", data phase " + std::to_string(running.data_bitrate) + " bit/s" : "")};
    found->can = running;
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state)
{
    SimInterface *found = nullptr;
    if (const Ttw_status status = find_can(device, interface_, found))
        return status;
    state = bus_state_of(device, *found);
    log_bus_state(device, interface_, state);
    return TW_STATUS_SUCCESS;
}

CanBusState SimulatedBackend::bus_state_of(size_t device, const SimInterface &port)
{
    // Alone, an interface has nobody to disagree with.
    if (!port.can_bus)
        return {TW_CAN_STATE_ERROR_ACTIVE, 0, 0};
    std::vector<CanSettings> members;
    size_t position = 0;
    for (size_t d = 0; d < devices_.size(); ++d) {
        for (const SimInterface &member : devices_[d].interfaces) {
            if (member.can_bus != port.can_bus)
                continue;
            if (d == device && &member == &port)
                position = members.size();
            members.push_back(member.can);
        }
    }
    // The time counts from the last change to any member, whether set through
    // the library, put back, or reloaded from the configuration.
    const auto now = std::chrono::steady_clock::now();
    CanBusHistory &history = can_buses_[*port.can_bus];
    if (history.settings != members || history.since == std::chrono::steady_clock::time_point{}) {
        history.settings = members;
        history.since = now;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - history.since);
    return resolve_can_bus(members, static_cast<uint64_t>(elapsed.count())).at(position);
}

void SimulatedBackend::log_bus_state(size_t device, size_t interface_, const CanBusState &state)
{
    const auto key = std::make_pair(devices_[device].serial, interface_);
    const auto last = logged_bus_states_.find(key);
    if (last != logged_bus_states_.end() && last->second.state == state.state)
        return;
    logged_bus_states_[key] = state;
    log_event("CAN interface " + std::to_string(interface_) + " of device " + std::to_string(devices_[device].serial) +
              ": " + std::string(can_state_name(state.state)));
}

Ttw_status SimulatedBackend::identify_device(uint16_t device)
{
    SimDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    log_event("device " + std::to_string(found->serial) + " identifying for " + std::to_string(kIdentifySeconds) +
              " s");
    return TW_STATUS_SUCCESS;
}

Ttw_status SimulatedBackend::identify_interface(uint16_t device, uint16_t interface_)
{
    SimInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    log_event("interface " + std::to_string(interface_) + " of device " + std::to_string(devices_[device].serial) +
              " identifying for " + std::to_string(kIdentifySeconds) + " s");
    return TW_STATUS_SUCCESS;
}
