#include "watch_changes.h"

#include <algorithm>

#include "tidewell/can_setting_texts.h"

namespace {

const WatchedDevice *find_device(const WatchSnapshot &snapshot, uint64_t serial)
{
    const auto found = std::find_if(snapshot.begin(), snapshot.end(),
                                    [serial](const WatchedDevice &device) { return device.serial == serial; });
    return found == snapshot.end() ? nullptr : &*found;
}

WatchChange presence(WatchChange::Kind kind, uint64_t serial, std::optional<uint16_t> interface_,
                     const std::string &name)
{
    WatchChange change;
    change.kind = kind;
    change.serial = serial;
    change.interface_ = interface_;
    change.name = name;
    return change;
}

void add_if_changed(std::vector<WatchChange> &changes, uint64_t serial, std::optional<uint16_t> interface_,
                    const std::string &name, const std::string &field, const std::string &before,
                    const std::string &after)
{
    if (before == after)
        return;
    WatchChange change = presence(WatchChange::Kind::Changed, serial, interface_, name);
    change.field = field;
    change.before = before;
    change.after = after;
    changes.push_back(std::move(change));
}

void interface_changes(std::vector<WatchChange> &changes, uint64_t serial, const WatchedInterface &before,
                       const WatchedInterface &after)
{
    const uint16_t index = after.details.index;
    // Another type at the same index is another interface.
    if (before.details.type != after.details.type) {
        changes.push_back(presence(WatchChange::Kind::Vanished, serial, index, before.name));
        changes.push_back(presence(WatchChange::Kind::Appeared, serial, index, after.name));
        return;
    }
    add_if_changed(changes, serial, index, after.name, "Name", before.name, after.name);
    const std::vector<DetailRow> old_rows = interface_detail_rows(before.details);
    const std::vector<DetailRow> new_rows = interface_detail_rows(after.details);
    // The same type gives the same rows in the same order.
    for (size_t row = 0; row < new_rows.size() && row < old_rows.size(); ++row)
        add_if_changed(changes, serial, index, after.name, new_rows[row].item.toStdString(),
                       old_rows[row].data.toStdString(), new_rows[row].data.toStdString());
    // The CAN settings, then the controller state, in the order of show's rows.
    if (before.can_settings && after.can_settings) {
        for (const CanSettingChange &setting :
             can_setting_changes(after.details.type, *before.can_settings, *after.can_settings))
            add_if_changed(changes, serial, index, after.name, setting.field, setting.before, setting.after);
    }
    // The controller state, not its counters: those move with every error frame.
    if (before.can_state && after.can_state)
        add_if_changed(changes, serial, index, after.name, "Bus state",
                       std::string(can_state_name(before.can_state->state)),
                       std::string(can_state_name(after.can_state->state)));
}

void device_changes(std::vector<WatchChange> &changes, const WatchedDevice &before, const WatchedDevice &after)
{
    add_if_changed(changes, after.serial, std::nullopt, after.name, "Name", before.name, after.name);
    const size_t common = std::min(before.interfaces.size(), after.interfaces.size());
    for (size_t i = 0; i < common; ++i)
        interface_changes(changes, after.serial, before.interfaces[i], after.interfaces[i]);
    for (size_t i = common; i < after.interfaces.size(); ++i)
        changes.push_back(presence(WatchChange::Kind::Appeared, after.serial, after.interfaces[i].details.index,
                                   after.interfaces[i].name));
    for (size_t i = common; i < before.interfaces.size(); ++i)
        changes.push_back(presence(WatchChange::Kind::Vanished, after.serial, before.interfaces[i].details.index,
                                   before.interfaces[i].name));
}

} // namespace

std::vector<WatchChange> snapshot_changes(const WatchSnapshot &before, const WatchSnapshot &after)
{
    std::vector<WatchChange> changes;
    for (const WatchedDevice &device : after) {
        if (const WatchedDevice *old = find_device(before, device.serial))
            device_changes(changes, *old, device);
        else
            changes.push_back(presence(WatchChange::Kind::Appeared, device.serial, std::nullopt, device.name));
    }
    for (const WatchedDevice &device : before) {
        if (!find_device(after, device.serial))
            changes.push_back(presence(WatchChange::Kind::Vanished, device.serial, std::nullopt, device.name));
    }
    return changes;
}

WatchSnapshot watched_part(const WatchSnapshot &snapshot, uint64_t serial, std::optional<uint16_t> interface_)
{
    WatchSnapshot part;
    const WatchedDevice *device = find_device(snapshot, serial);
    if (!device)
        return part;
    part.push_back(*device);
    if (interface_) {
        std::vector<WatchedInterface> &interfaces = part.front().interfaces;
        std::erase_if(interfaces, [&](const WatchedInterface &each) { return each.details.index != *interface_; });
    }
    return part;
}
