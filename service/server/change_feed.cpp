/*
 * Turns repeated readings of the backends into change events. look_at gathers the devices of the
 * backends into one Sighting, and changes_between compares two of these. ChangeFeed keeps the
 * latest as its baseline: start takes it silently, and each update reads again, returns the
 * differences and replaces it. While a CAN state in the baseline can move without a request,
 * next_look names a time for another reading, so such moves are noticed as well.
 */
#include "server/change_feed.h"

#include <algorithm>
#include <cstring>

#include "tidewell/interface_types.h"

namespace {

// The result points into `sighting` and holds only while that vector is left alone.
const SeenDevice *find_serial(const Sighting &sighting, uint64_t serial)
{
    const auto found = std::find_if(sighting.begin(), sighting.end(),
                                    [serial](const SeenDevice &device) { return device.serial == serial; });
    return found == sighting.end() ? nullptr : &*found;
}

// Expects both arguments to describe the same serial number. Several events can come from one
// device, its name first and a change to its set of interfaces last.
void device_changes(const SeenDevice &before, const SeenDevice &after, std::vector<protocol::Event> &events)
{
    const auto add = [&](Ttw_change_kind kind, uint16_t interface_) {
        events.push_back(protocol::Event{kind, after.serial, interface_});
    };
    if (before.name != after.name)
        add(TW_CHANGE_DEVICE_NAME, TW_NO_INTERFACE);
    // Only indexes present on both sides can be compared. Going from two interfaces to three
    // compares 0 and 1, then reports the third through a single TW_CHANGE_INTERFACES for the
    // device.
    const size_t common = std::min(before.interfaces.size(), after.interfaces.size());
    bool interfaces_changed = before.interfaces.size() != after.interfaces.size();
    for (size_t i = 0; i < common; ++i) {
        const SeenInterface &old_one = before.interfaces[i];
        const SeenInterface &new_one = after.interfaces[i];
        const auto index = static_cast<uint16_t>(i);
        // Byte 0 of the status record is the type: another type is another interface.
        if (old_one.status[0] != new_one.status[0]) {
            interfaces_changed = true;
            // The remaining fields belong to a different interface now, so comparing them would
            // report misleading name, mode or link changes.
            continue;
        }
        if (old_one.name != new_one.name)
            add(TW_CHANGE_INTERFACE_NAME, index);
        if (old_one.configured_mode != new_one.configured_mode)
            add(TW_CHANGE_CONFIGURED_MODE, index);
        // The whole record is compared, so a new running mode counts as a link change even when
        // the link state stays the same.
        if (old_one.status != new_one.status)
            add(TW_CHANGE_LINK, index);
        // An optional that gains or loses its value also differs, so a CAN reading that starts or
        // stops succeeding is reported.
        if (old_one.can_settings != new_one.can_settings || old_one.can_bus_state != new_one.can_bus_state)
            add(TW_CHANGE_CAN, index);
    }
    if (interfaces_changed)
        add(TW_CHANGE_INTERFACES, TW_NO_INTERFACE);
}

// Appends every device of one backend.
void look_at(DeviceBackend &devices, Sighting &sighting)
{
    uint16_t count = 0;
    if (devices.scan_for_devices(count) != TW_STATUS_SUCCESS)
        return;
    for (uint16_t d = 0; d < count; ++d) {
        SeenDevice device;
        uint16_t interfaces = 0;
        // A device that cannot be read is left out, as if gone; it comes back
        // as appeared once it answers again.
        if (devices.serial_number(d, device.serial) != TW_STATUS_SUCCESS ||
            devices.num_interfaces(d, interfaces) != TW_STATUS_SUCCESS)
            continue;
        // The status is ignored here: a device whose name cannot be read still stays in the
        // sighting.
        devices.device_name(d, device.name);
        for (uint16_t i = 0; i < interfaces; ++i) {
            SeenInterface seen;
            Ttw_interface_status status{};
            devices.interface_name(d, i, seen.name);
            if (devices.interface_status(d, i, status) == TW_STATUS_SUCCESS)
                std::memcpy(seen.status.data(), &status, sizeof status);
            devices.eth_interface_mode(d, i, seen.configured_mode);
            if (is_can_type(status.type_)) {
                CanSettings settings;
                CanBusState bus;
                if (devices.can_settings(d, i, settings) == TW_STATUS_SUCCESS)
                    seen.can_settings = settings;
                if (devices.can_bus_state(d, i, bus) == TW_STATUS_SUCCESS)
                    seen.can_bus_state = bus;
            }
            device.interfaces.push_back(std::move(seen));
        }
        sighting.push_back(std::move(device));
    }
}

} // namespace

Sighting look_at(const DeviceBackends &backends)
{
    Sighting sighting;
    for (DeviceBackend *devices : backends)
        look_at(*devices, sighting);
    return sighting;
}

// A device that merely moves to another position gives no event, because position is not compared.
std::vector<protocol::Event> changes_between(const Sighting &before, const Sighting &after)
{
    std::vector<protocol::Event> events;
    for (const SeenDevice &device : after) {
        if (const SeenDevice *old_one = find_serial(before, device.serial))
            device_changes(*old_one, device, events);
        else
            events.push_back(protocol::Event{TW_CHANGE_DEVICE_APPEARED, device.serial, TW_NO_INTERFACE});
    }
    for (const SeenDevice &device : before)
        if (!find_serial(after, device.serial))
            events.push_back(protocol::Event{TW_CHANGE_DEVICE_VANISHED, device.serial, TW_NO_INTERFACE});
    return events;
}

namespace {

// How often a state that moves by itself is looked at: well within the
// 100 ms in which a watch shows a change.
constexpr std::chrono::milliseconds kSettlingLook{50};

// Bus-off counts only with a restart time: a restart_ms of 100 means the controller will come
// back, while 0 or unknown settings mean it stays until something else changes it.
bool moves_by_itself(const SeenInterface &seen)
{
    if (!seen.can_bus_state)
        return false;
    switch (seen.can_bus_state->state) {
    case TW_CAN_STATE_ERROR_WARNING:
    case TW_CAN_STATE_ERROR_PASSIVE: return true;
    case TW_CAN_STATE_BUS_OFF: return seen.can_settings && seen.can_settings->restart_ms > 0;
    default: return false;
    }
}

} // namespace

void ChangeFeed::start(const DeviceBackends &devices)
{
    last_ = look_at(devices);
    looked_at_ = std::chrono::steady_clock::now();
}

// One moving interface is enough. A reading at 1000 ms gives 1050 ms, and the caller may already
// be past that time.
std::optional<std::chrono::steady_clock::time_point> ChangeFeed::next_look() const
{
    if (!last_)
        return std::nullopt;
    for (const SeenDevice &device : *last_)
        for (const SeenInterface &seen : device.interfaces)
            if (moves_by_itself(seen))
                return looked_at_ + kSettlingLook;
    return std::nullopt;
}

// Without a baseline this returns no events, and the reading becomes the baseline.
std::vector<protocol::Event> ChangeFeed::update(const DeviceBackends &devices)
{
    // Taken before the reading, so the time spent on the backends does not push the next look
    // back.
    looked_at_ = std::chrono::steady_clock::now();
    Sighting now = look_at(devices);
    std::vector<protocol::Event> events = last_ ? changes_between(*last_, now) : std::vector<protocol::Event>{};
    last_ = std::move(now);
    return events;
}
