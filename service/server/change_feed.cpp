#include "server/change_feed.h"

#include "tidewell/interface_types.h"

namespace {

// Outside news is read at most this often: a flapping interface costs one
// look per gap, not one per notification.
constexpr std::chrono::milliseconds kNewsGap{20};

// How often a state that moves by itself is looked at: well within the
// 100 ms in which a watch shows a change.
constexpr std::chrono::milliseconds kSettlingLook{50};

InterfaceSnapshot read_interface(DeviceBackend &devices, uint16_t device, uint16_t interface_)
{
    InterfaceSnapshot seen;
    Ttw_interface_status status{};
    devices.interface_name(device, interface_, seen.name);
    if (devices.interface_status(device, interface_, status) == TW_STATUS_SUCCESS)
        seen.set_status_record(status);
    devices.eth_interface_mode(device, interface_, seen.configured_mode);
    if (is_can_type(status.type_)) {
        CanSettings settings;
        CanBusState bus;
        if (devices.can_settings(device, interface_, settings) == TW_STATUS_SUCCESS)
            seen.can_settings = settings;
        if (devices.can_bus_state(device, interface_, bus) == TW_STATUS_SUCCESS)
            seen.can_bus_state = bus;
    }
    if (is_ethernet_type(status.type_)) {
        EthDiagnostics diagnostics;
        CableTestReport cable_test;
        PlcaReading plca;
        if (devices.eth_diagnostics(device, interface_, diagnostics) == TW_STATUS_SUCCESS)
            seen.diagnostics = diagnostics;
        if (devices.cable_test_result(device, interface_, cable_test) == TW_STATUS_SUCCESS)
            seen.cable_test = cable_test;
        if (status.type_ == TW_INTERFACE_T1S && devices.plca_settings(device, interface_, plca) == TW_STATUS_SUCCESS)
            seen.plca = plca;
    }
    return seen;
}

// Appends every device of one backend, and where each was read.
void read_backend(DeviceBackend &devices, DevicesSnapshot &sighting, std::vector<DevicePlace> *places)
{
    uint16_t count = 0;
    if (devices.scan_for_devices(count) != TW_STATUS_SUCCESS)
        return;
    for (uint16_t d = 0; d < count; ++d) {
        DeviceSnapshot device;
        uint16_t interfaces = 0;
        // A device that cannot be read is left out, as if gone; it comes back
        // as appeared once it answers again.
        if (devices.serial_number(d, device.serial) != TW_STATUS_SUCCESS ||
            devices.num_interfaces(d, interfaces) != TW_STATUS_SUCCESS)
            continue;
        devices.device_name(d, device.name);
        for (uint16_t i = 0; i < interfaces; ++i)
            device.interfaces.push_back(read_interface(devices, d, i));
        sighting.push_back(std::move(device));
        if (places)
            places->push_back({&devices, d});
    }
}

bool moves_by_itself(const InterfaceSnapshot &seen)
{
    // A cable test ends by itself, and the link comes back with it.
    if (seen.cable_test && seen.cable_test->state == CableTestState::running)
        return true;
    if (!seen.can_bus_state)
        return false;
    switch (seen.can_bus_state->state) {
    case TW_CAN_STATE_ERROR_WARNING:
    case TW_CAN_STATE_ERROR_PASSIVE: return true;
    case TW_CAN_STATE_BUS_OFF: return seen.can_settings && seen.can_settings->restart_ms > 0;
    default: return false;
    }
}

std::optional<Ttw_change_kind> event_kind(DeviceChange::Kind kind)
{
    using Kind = DeviceChange::Kind;
    switch (kind) {
    case Kind::DeviceAppeared: return TW_CHANGE_DEVICE_APPEARED;
    case Kind::DeviceVanished: return TW_CHANGE_DEVICE_VANISHED;
    case Kind::DeviceName: return TW_CHANGE_DEVICE_NAME;
    case Kind::InterfaceName: return TW_CHANGE_INTERFACE_NAME;
    case Kind::ConfiguredMode: return TW_CHANGE_CONFIGURED_MODE;
    case Kind::Link: return TW_CHANGE_LINK;
    case Kind::Can: return TW_CHANGE_CAN;
    case Kind::Diagnostics: return TW_CHANGE_DIAGNOSTICS;
    case Kind::CableTest: return TW_CHANGE_CABLE_TEST;
    case Kind::Plca: return TW_CHANGE_PLCA;
    case Kind::InterfaceAppeared:
    case Kind::InterfaceVanished: return std::nullopt;  // one TW_CHANGE_INTERFACES for the device
    }
    return std::nullopt;
}

// The changes come grouped by device (changes_between's order).
std::vector<protocol::Event> events_of(const std::vector<DeviceChange> &changes)
{
    std::vector<protocol::Event> events;
    bool interfaces_changed = false;
    uint64_t serial = 0;
    const auto end_of_device = [&] {
        if (interfaces_changed)
            events.push_back(protocol::Event{TW_CHANGE_INTERFACES, serial, TW_NO_INTERFACE});
        interfaces_changed = false;
    };
    for (const DeviceChange &change : changes) {
        if (change.serial != serial)
            end_of_device();
        serial = change.serial;
        if (const auto kind = event_kind(change.kind))
            events.push_back(protocol::Event{*kind, change.serial, change.interface_});
        else
            interfaces_changed = true;
    }
    end_of_device();
    return events;
}

} // namespace

DevicesSnapshot look_at(const DeviceBackends &backends)
{
    DevicesSnapshot sighting;
    for (DeviceBackend *devices : backends)
        read_backend(*devices, sighting, nullptr);
    return sighting;
}

std::vector<protocol::Event> events_between(const DevicesSnapshot &before, const DevicesSnapshot &after)
{
    return events_of(changes_between(before, after));
}

ChangeFeed::ChangeFeed() : news_(kNewsGap) {}

void ChangeFeed::start(const DeviceBackends &devices)
{
    last_.emplace();
    places_.clear();
    for (DeviceBackend *backend : devices)
        read_backend(*backend, *last_, &places_);
    settled_at_ = Clock::now();
}

void ChangeFeed::stop()
{
    last_.reset();
    places_.clear();
    everything_ = false;
    news_.forget();
}

void ChangeFeed::look_at(const ChangedParts &news)
{
    if (started())
        news_.add(news);
}

ChangedParts ChangeFeed::settling_parts() const
{
    ChangedParts parts;
    if (!last_)
        return parts;
    for (const DeviceSnapshot &device : *last_)
        for (size_t i = 0; i < device.interfaces.size(); ++i)
            if (moves_by_itself(device.interfaces[i]))
                parts.interfaces.insert({device.serial, static_cast<uint16_t>(i)});
    return parts;
}

std::optional<ChangeFeed::Clock::time_point> ChangeFeed::next_look() const
{
    if (!last_)
        return std::nullopt;
    std::optional<Clock::time_point> when = news_.due();
    if (!settling_parts().empty() && (!when || settled_at_ + kSettlingLook < *when))
        when = settled_at_ + kSettlingLook;
    return when;
}

std::vector<protocol::Event> ChangeFeed::look_at_all(const DeviceBackends &devices)
{
    DevicesSnapshot before = std::move(*last_);
    start(devices);
    return events_between(before, *last_);
}

bool ChangeFeed::look_again(uint64_t serial, uint16_t interface_, std::vector<DeviceChange> &changes)
{
    DeviceSnapshot *device = find_device(*last_, serial);
    if (!device)
        return false;
    const DevicePlace &place = places_[static_cast<size_t>(device - last_->data())];
    uint64_t serial_now = 0;
    uint16_t count = 0;
    if (place.backend->serial_number(place.index, serial_now) != TW_STATUS_SUCCESS || serial_now != serial ||
        place.backend->num_interfaces(place.index, count) != TW_STATUS_SUCCESS ||
        count != device->interfaces.size())
        return false;
    if (interface_ >= count)
        return true;
    DeviceSnapshot after = *device;
    after.interfaces[interface_] = read_interface(*place.backend, place.index, interface_);
    device_changes(*device, after, changes);
    *device = std::move(after);
    return true;
}

std::vector<protocol::Event> ChangeFeed::update(const DeviceBackends &devices, Clock::time_point now)
{
    if (!last_)
        return {};
    ChangedParts parts = news_.take(now);
    if (now >= settled_at_ + kSettlingLook) {
        if (const ChangedParts settling = settling_parts(); !settling.empty()) {
            parts.add(settling);
            settled_at_ = now;
        }
    }
    if (everything_ || parts.everything) {
        everything_ = false;
        news_.forget();
        return look_at_all(devices);
    }
    std::vector<DeviceChange> changes;
    for (const auto &[serial, interface_] : parts.interfaces) {
        if (!look_again(serial, interface_, changes)) {
            // What was read so far is in the sighting already: told first.
            std::vector<protocol::Event> events = events_of(changes);
            const std::vector<protocol::Event> rest = look_at_all(devices);
            events.insert(events.end(), rest.begin(), rest.end());
            return events;
        }
    }
    return events_of(changes);
}
