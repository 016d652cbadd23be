// What subscribed clients are told: the devices as last seen (names, every
// interface's status record and configured mode, CAN settings and bus state) and the changes between two
// sightings, as protocol Events. Reading goes through the backends like any
// client's; comparing is pure.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_backend.h"
#include "protocol/messages.h"

struct SeenInterface {
    std::string name;
    std::array<uint8_t, 7> status{};  // the Ttw_interface_status record: type, link state, running mode
    uint16_t configured_mode = 0;
    // CAN interfaces only, where the backend can tell.
    std::optional<CanSettings> can_settings;
    std::optional<CanBusState> can_bus_state;
    bool operator==(const SeenInterface &) const = default;
};

struct SeenDevice {
    uint64_t serial = 0;
    std::string name;
    std::vector<SeenInterface> interfaces;
    bool operator==(const SeenDevice &) const = default;
};

using Sighting = std::vector<SeenDevice>;

// Every device the backends serve now, in their order.
Sighting look_at(const DeviceBackends &backends);

// Devices matched by serial number, interfaces by index. Appeared and changed
// devices in the order of `after`, vanished ones last.
std::vector<protocol::Event> changes_between(const Sighting &before, const Sighting &after);

// The last sighting while anybody listens.
class ChangeFeed {
public:
    bool started() const { return last_.has_value(); }
    // Takes the sighting later changes are measured against.
    void start(const DeviceBackends &devices);
    // Nobody listens any more: forget, so nothing is read meanwhile.
    void stop() { last_.reset(); }
    // What changed since the last sighting (which this one replaces).
    std::vector<protocol::Event> update(const DeviceBackends &devices);

    // When to look again although nothing was changed: a CAN controller on
    // its way to bus-off, or back from it, moves on by itself as time passes.
    // Nothing while every state holds until something changes.
    std::optional<std::chrono::steady_clock::time_point> next_look() const;

private:
    std::optional<Sighting> last_;
    std::chrono::steady_clock::time_point looked_at_{};
};
