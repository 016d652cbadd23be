#include "devices/simulated_backend.h"

#include <algorithm>
#include <cstdio>

#include "devices/indexed_lookup.h"
#include "devices/interface_link.h"
#include "devices/link_state.h"
#include "server/service_log.h"
#include "tidewell/interface_types.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"

namespace {

// A real device blinks for a few seconds when asked to identify itself. A
// simulated one has nothing to blink: the log line, with the time a real one
// would take, is what a user watching the service sees.
constexpr int kIdentifySeconds = 3;

} // namespace

SimulatedBackend::SimulatedBackend(DeviceSet devices) : devices_(std::move(devices)) {}

void SimulatedBackend::replace_devices(DeviceSet devices)
{
    devices_ = std::move(devices);
}

void SimulatedBackend::log_link(uint16_t device, uint16_t interface_)
{
    const LinkResolution link = resolve_interface_link(devices_, device, interface_);
    if (link.outcome == LinkOutcome::NotCabled)
        return;
    char modes[64];
    std::snprintf(modes, sizeof modes, " (running 0x%04X, far end 0x%04X)", link.running_mode_a, link.running_mode_b);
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
    const StateChange change{.field = StateChange::Field::device_name, .serial = found->serial, .name = name};
    StateChange undo = change;
    undo.name = found->name;
    applied = {change, undo,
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
    const StateChange change{
        .field = StateChange::Field::interface_name, .serial = serial, .interface_ = interface_, .name = name};
    StateChange undo = change;
    undo.name = found->name;
    applied = {change, undo,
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
    if (const Ttw_status status = check_mode_word(found->type, mode))
        return status;
    const uint64_t serial = devices_[device].serial;
    const StateChange change{
        .field = StateChange::Field::link_modes, .serial = serial, .interface_ = interface_, .name = {}, .mode = mode};
    StateChange undo = change;
    undo.mode = found->configured_mode;
    char words[64];
    std::snprintf(words, sizeof words, "0x%04X to 0x%04X", found->configured_mode, mode);
    applied = {change, undo,
               "interface " + std::to_string(interface_) + " of device " + std::to_string(serial) +
                   " link modes changed from " + words};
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
    port.configured_mode = change.mode;
    log_link(static_cast<uint16_t>(device - devices_.data()), change.interface_);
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
