#include "watch_follow.h"

#include <set>
#include <utility>

#include "cli_error.h"
#include "library_calls.h"
#include "watch_poll.h"

namespace {

// The events that can be followed by reading one device's parts.
bool names_a_part(Ttw_change_kind kind)
{
    switch (kind) {
    case TW_CHANGE_DEVICE_NAME:
    case TW_CHANGE_INTERFACES:
    case TW_CHANGE_INTERFACE_NAME:
    case TW_CHANGE_CONFIGURED_MODE:
    case TW_CHANGE_LINK:
    case TW_CHANGE_CAN:
    case TW_CHANGE_DIAGNOSTICS:
    case TW_CHANGE_CABLE_TEST:
    case TW_CHANGE_PLCA: return true;
    default: return false;
    }
}

} // namespace

std::vector<WatchChange> FollowedDevices::read_all(LibraryCalls &calls)
{
    calls.forget_scan();
    WatchSnapshot now = read_snapshot(calls);
    std::vector<WatchChange> changes = last_ ? snapshot_changes(*last_, now) : std::vector<WatchChange>{};
    last_ = std::move(now);
    return changes;
}

std::vector<WatchChange> FollowedDevices::follow(LibraryCalls &calls, const std::vector<Ttw_change> &events,
                                                 std::optional<uint64_t> only_serial)
{
    if (!last_)
        return read_all(calls);
    for (const Ttw_change &event : events)
        if (!names_a_part(event.kind) || !find_device(*last_, event.serial))
            return read_all(calls);

    // The devices touched, each read once for what its events name.
    WatchSnapshot before;
    WatchSnapshot after;
    std::set<std::pair<uint64_t, uint16_t>> read;  // (serial, interface), TW_NO_INTERFACE: the whole device
    try {
        for (const Ttw_change &event : events) {
            if (only_serial && event.serial != *only_serial)
                continue;
            const DeviceSnapshot *seen = find_device(*last_, event.serial);
            const auto index = static_cast<uint16_t>(seen - last_->data());
            DeviceSnapshot *now = find_device(after, event.serial);
            if (!now) {
                before.push_back(*seen);
                after.push_back(*seen);
                now = &after.back();
            }
            if (read.count({event.serial, TW_NO_INTERFACE}))
                continue;
            if (event.kind == TW_CHANGE_DEVICE_NAME) {
                now->name = calls.device_name(index);
            } else if (event.kind == TW_CHANGE_INTERFACES || event.interface_ >= now->interfaces.size()) {
                *now = read_device(calls, index);
                if (now->serial != event.serial)
                    return read_all(calls);  // another device at that index: the devices moved
                read.insert({event.serial, TW_NO_INTERFACE});
            } else if (read.insert({event.serial, event.interface_}).second) {
                now->interfaces[event.interface_] = read_interface(calls, index, event.interface_);
            }
        }
    } catch (const CliError &error) {
        // Gone between the event and the read: the devices are read anew.
        if (error.code() == ExitCode::Unreachable)
            throw;
        return read_all(calls);
    }
    std::vector<WatchChange> changes = snapshot_changes(before, after);
    for (DeviceSnapshot &device : after)
        *find_device(*last_, device.serial) = std::move(device);
    return changes;
}
