// Which devices and interfaces are identifying themselves right now. A real
// device blinks for a few seconds after tw_identify_device or
// tw_identify_interface; the service keeps the same few seconds, keyed by
// serial number so a reload that renumbers devices keeps the state with the
// right device.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

class IdentifyState {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kDuration{3};

    // Starts (or restarts) identifying; the whole device when no interface is given.
    void start(uint64_t serial_number, std::optional<uint16_t> interface_index, Clock::time_point now);
    // True while the device itself, or this interface of it, identifies.
    bool identifying(uint64_t serial_number, std::optional<uint16_t> interface_index,
                     Clock::time_point now) const;
    // Forgets entries that have run out, so the map stays small.
    void expire(Clock::time_point now);

private:
    // The whole device is interface 0x10000: indices are 16-bit, so the
    // wider key keeps device and interfaces apart.
    using Key = std::pair<uint64_t, uint32_t>;
    static Key key_of(uint64_t serial_number, std::optional<uint16_t> interface_index);

    std::map<Key, Clock::time_point> until_;
};
