#include "tidewell/device_snapshot.h"

#include <algorithm>
#include <cstring>
#include <utility>

Ttw_interface_status InterfaceSnapshot::status_record() const
{
    Ttw_interface_status record{};
    std::memcpy(&record, status.data(), sizeof record);
    return record;
}

void InterfaceSnapshot::set_status_record(const Ttw_interface_status &record)
{
    std::memcpy(status.data(), &record, sizeof record);
}

const DeviceSnapshot *find_device(const DevicesSnapshot &snapshot, uint64_t serial)
{
    const auto found = std::find_if(snapshot.begin(), snapshot.end(),
                                    [serial](const DeviceSnapshot &device) { return device.serial == serial; });
    return found == snapshot.end() ? nullptr : &*found;
}

DeviceSnapshot *find_device(DevicesSnapshot &snapshot, uint64_t serial)
{
    return const_cast<DeviceSnapshot *>(find_device(std::as_const(snapshot), serial));
}

void device_changes(const DeviceSnapshot &before, const DeviceSnapshot &after, std::vector<DeviceChange> &changes)
{
    using Kind = DeviceChange::Kind;
    const auto add = [&](Kind kind, size_t interface_) {
        changes.push_back({kind, after.serial, static_cast<uint16_t>(interface_)});
    };
    if (before.name != after.name)
        add(Kind::DeviceName, TW_NO_INTERFACE);
    const size_t common = std::min(before.interfaces.size(), after.interfaces.size());
    for (size_t i = 0; i < common; ++i) {
        const InterfaceSnapshot &old_one = before.interfaces[i];
        const InterfaceSnapshot &new_one = after.interfaces[i];
        if (old_one.type() != new_one.type()) {
            add(Kind::InterfaceVanished, i);
            add(Kind::InterfaceAppeared, i);
            continue;
        }
        if (old_one.name != new_one.name)
            add(Kind::InterfaceName, i);
        if (old_one.configured_mode != new_one.configured_mode)
            add(Kind::ConfiguredMode, i);
        if (old_one.status != new_one.status)
            add(Kind::Link, i);
        if (old_one.can_settings != new_one.can_settings || old_one.can_bus_state != new_one.can_bus_state)
            add(Kind::Can, i);
        if (old_one.diagnostics != new_one.diagnostics)
            add(Kind::Diagnostics, i);
        if (old_one.cable_test != new_one.cable_test)
            add(Kind::CableTest, i);
        if (old_one.plca != new_one.plca)
            add(Kind::Plca, i);
    }
    for (size_t i = common; i < after.interfaces.size(); ++i)
        add(Kind::InterfaceAppeared, i);
    for (size_t i = common; i < before.interfaces.size(); ++i)
        add(Kind::InterfaceVanished, i);
}

std::vector<DeviceChange> changes_between(const DevicesSnapshot &before, const DevicesSnapshot &after)
{
    std::vector<DeviceChange> changes;
    for (const DeviceSnapshot &device : after) {
        if (const DeviceSnapshot *old_one = find_device(before, device.serial))
            device_changes(*old_one, device, changes);
        else
            changes.push_back({DeviceChange::Kind::DeviceAppeared, device.serial, TW_NO_INTERFACE});
    }
    for (const DeviceSnapshot &device : before)
        if (!find_device(after, device.serial))
            changes.push_back({DeviceChange::Kind::DeviceVanished, device.serial, TW_NO_INTERFACE});
    return changes;
}
