/*
 * Keeps one deadline per device or interface: start writes it, identifying compares it with the
 * caller's time, and expire only trims entries that already read as finished.
 */
#include "devices/identify_state.h"

namespace {
constexpr uint32_t kWholeDevice = 0x10000;
}

IdentifyState::Key IdentifyState::key_of(uint64_t serial_number, std::optional<uint16_t> interface_index)
{
    return {serial_number, interface_index ? *interface_index : kWholeDevice};
}

void IdentifyState::start(uint64_t serial_number, std::optional<uint16_t> interface_index,
                          Clock::time_point now)
{
    // Overwrites a running entry, so a second start after 2 s moves the end from 3 s to 5 s.
    until_[key_of(serial_number, interface_index)] = now + kDuration;
}

bool IdentifyState::identifying(uint64_t serial_number, std::optional<uint16_t> interface_index,
                                Clock::time_point now) const
{
    const auto found = until_.find(key_of(serial_number, interface_index));
    // The deadline itself no longer counts, in step with the <= in expire.
    return found != until_.end() && now < found->second;
}

void IdentifyState::expire(Clock::time_point now)
{
    std::erase_if(until_, [now](const auto &entry) { return entry.second <= now; });
}
