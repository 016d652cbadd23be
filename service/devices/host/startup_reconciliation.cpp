#include "devices/host/startup_reconciliation.h"

#include <cstring>

#include "base/service_log.h"
#include "devices/host/kernel_errors.h"
#include "devices/host/link_mode_mapping.h"
#include "tidewell/interface_types.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"

namespace {

std::string label(const HostDevice &device, uint16_t index)
{
    return "interface " + std::to_string(index) + " (" + printable_name(device.interfaces[index].link.name) +
           ") of device " + std::to_string(device.serial);
}

// The alias the file holds, written where the kernel has another. A refused
// write keeps the file's name: a name is never refused by an interface for
// what it is, only for the moment (the interface busy, the right missing).
void reconcile_alias(HostKernel &kernel, const HostDevice &device, HostInterface &port, uint16_t index,
                     const std::string &stored, std::vector<DroppedSetting> &dropped, bool can_write)
{
    if (check_name(stored) != TW_STATUS_SUCCESS) {
        log_event("state file: " + label(device, index) + ": the stored name \"" + printable_name(stored) +
                  "\" is no valid name; dropped from the state file");
        dropped.push_back({device.serial, index, DroppedSetting::Field::interface_name});
        return;
    }
    if (port.link.alias == stored || !can_write)
        return;
    const std::string what = label(device, index) + ": alias \"" + printable_name(port.link.alias) +
                             "\" set to \"" + printable_name(stored) + "\" as the state file holds it";
    if (const NetlinkAck ack = kernel.set_alias(port.link.index, stored); ack.error) {
        log_event(what + " failed: " + refusal_text(ack.error, ack.message));
        return;
    }
    port.link.alias = stored;
    log_event(what);
}

// The link modes the file holds, written where the kernel's settings are
// others; dropped when the rules refuse the word, the port cannot run it or
// the kernel does not take it (then the kernel's settings are put back).
void reconcile_modes(HostKernel &kernel, const HostDevice &device, const HostInterface &port, uint16_t index,
                     uint16_t stored, std::vector<DroppedSetting> &dropped, bool can_write)
{
    const std::string what = label(device, index) + ": the stored link modes " + hex_word(stored);
    const auto drop = [&](const std::string &why) {
        log_event("state file: " + what + " " + why + "; dropped from the state file");
        dropped.push_back({device.serial, index, DroppedSetting::Field::link_modes});
    };
    if (check_mode_word(port.type, stored) != TW_STATUS_SUCCESS) {
        drop("are refused by the rules (" + mode_word_refusal_reason(port.type, stored) + ")");
        return;
    }
    LinkModesInfo before;
    if (const int error = kernel.link_modes(port.link.index, before)) {
        log_event(what + " cannot be compared with the kernel's: " + std::strerror(error));
        return;
    }
    LinkModesRequest request;
    if (request_for_word(port.type, stored, before, request) != TW_STATUS_SUCCESS) {
        drop("are not supported by the interface");
        return;
    }
    if (request_taken(request, before))
        return;  // the kernel runs what the file holds
    if (!can_write) {
        log_event(what + " differ from the kernel's; without the right to write them the kernel's are served");
        return;
    }
    if (const NetlinkAck ack = kernel.set_link_modes(port.link.index, request); ack.error) {
        drop("were refused by the kernel: " + refusal_text(ack.error, ack.message));
        return;
    }
    LinkModesInfo after;
    if (kernel.link_modes(port.link.index, after) != 0 || !request_taken(request, after)) {
        kernel.set_link_modes(port.link.index, request_restoring(port.type, before, configured_word(port.type, before)));
        drop("were not taken by the interface");
        return;
    }
    log_event(label(device, index) + ": link modes set to " + hex_word(stored) + " as the state file holds them");
}

} // namespace

std::vector<DroppedSetting> reconcile_at_start(HostKernel &kernel, std::vector<HostDevice> &devices,
                                               PersistedState &remembered, bool can_write)
{
    std::vector<DroppedSetting> dropped;
    for (HostDevice &device : devices) {
        const auto found = remembered.find(device.serial);
        if (found == remembered.end())
            continue;
        for (const auto &[index, entry] : found->second.interfaces) {
            if (index >= device.interfaces.size())
                continue;
            HostInterface &port = device.interfaces[index];
            if (entry.name)
                reconcile_alias(kernel, device, port, index, *entry.name, dropped, can_write);
            if (entry.mode && is_ethernet_type(port.type))
                reconcile_modes(kernel, device, port, index, *entry.mode, dropped, can_write);
        }
    }
    drop_settings(remembered, dropped);
    return dropped;
}

void drop_settings(PersistedState &state, const std::vector<DroppedSetting> &dropped)
{
    for (const DroppedSetting &setting : dropped) {
        const auto device = state.find(setting.serial);
        if (device == state.end())
            continue;
        const auto port = device->second.interfaces.find(setting.interface_);
        if (port == device->second.interfaces.end())
            continue;
        if (setting.field == DroppedSetting::Field::interface_name)
            port->second.name.reset();
        else
            port->second.mode.reset();
        if (port->second == InterfaceState{})
            device->second.interfaces.erase(port);
        if (device->second == DeviceState{})
            state.erase(device);
    }
}
