// What subscribed clients are told: the devices as last seen (names, every
// interface's status record and configured mode, CAN settings and bus state)
// and the changes between two sightings (tidewell/device_snapshot.h), as
// protocol Events. Reading goes through the backends like any client's.
//
// A look reads only what may have changed: everything after a request or a
// reload; after outside news (the kernel's link notifications) only the
// interfaces it names, at most once per gap however much news comes; and,
// every 50 ms, the CAN interfaces whose state moves on with time without the
// kernel announcing it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "devices/changed_parts.h"
#include "devices/device_backend.h"
#include "protocol/messages.h"
#include "server/look_schedule.h"
#include "tidewell/device_snapshot.h"

// Every device the backends serve now, in their order.
DevicesSnapshot look_at(const DeviceBackends &backends);

// The changes between two sightings as the events a subscriber gets: an
// interface that came, went or changed type is one TW_CHANGE_INTERFACES of its
// device, after that device's other events.
std::vector<protocol::Event> events_between(const DevicesSnapshot &before, const DevicesSnapshot &after);

// Where a device of a sighting was read: which backend, which index.
struct DevicePlace {
    DeviceBackend *backend = nullptr;
    uint16_t index = 0;
};

// The last sighting while anybody listens.
class ChangeFeed {
public:
    using Clock = std::chrono::steady_clock;

    ChangeFeed();

    bool started() const { return last_.has_value(); }
    // Takes the sighting later changes are measured against.
    void start(const DeviceBackends &devices);
    // Nobody listens any more: forget, so nothing is read meanwhile.
    void stop();

    // Anything may have changed: the next update reads every device.
    void look_at_everything() { everything_ = started(); }
    // News from outside: read once the rate limit lets it.
    void look_at(const ChangedParts &news);

    // When to call update() again although nothing else happens: news waiting
    // for its gap to end, or a CAN controller on its way to bus-off, or back
    // from it, which moves on by itself as time passes. None while every
    // state holds until something changes.
    std::optional<Clock::time_point> next_look() const;

    // Reads what is due now and tells what changed since the last sighting
    // (which it updates).
    std::vector<protocol::Event> update(const DeviceBackends &devices, Clock::time_point now = Clock::now());

private:
    // Reads one interface again into the last sighting; false when the
    // device is no longer where it was, so only a full look can tell.
    bool look_again(uint64_t serial, uint16_t interface_, std::vector<DeviceChange> &changes);
    std::vector<protocol::Event> look_at_all(const DeviceBackends &devices);
    // The interfaces that move by themselves, as parts to read.
    ChangedParts settling_parts() const;

    std::optional<DevicesSnapshot> last_;
    std::vector<DevicePlace> places_;  // beside last_, one per device
    bool everything_ = false;
    LookSchedule news_;
    Clock::time_point settled_at_{};
};
