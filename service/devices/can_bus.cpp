/*
 * Works in two passes: the first collects the rates of the members and finds the majority for each
 * kind, the second compares each member with those winners. A mismatched member's state is
 * computed from the elapsed time alone, so nothing is stored between calls.
 */
#include "devices/can_bus.h"

#include <map>
#include <optional>

namespace {

// The value most entries hold; nothing for no entries or a tie at the top.
std::optional<uint32_t> majority(const std::vector<uint32_t> &values)
{
    std::map<uint32_t, size_t> counts;
    for (const uint32_t value : values)
        ++counts[value];
    std::optional<uint32_t> leader;
    size_t leader_count = 0;
    bool tie = false;
    // A tie counts only at the top: with counts 1, 1, 2 the second entry sets it and the third
    // clears it.
    for (const auto &[value, count] : counts) {
        if (count > leader_count) {
            leader = value;
            leader_count = count;
            tie = false;
        } else if (count == leader_count) {
            tie = true;
        }
    }
    return tie ? std::nullopt : leader;
}

CanBusState mismatched_state(const CanSettings &settings, uint64_t elapsed_ms)
{
    // With restart_ms 500 a round lasts 1500 ms: 2600 ms falls at 1100, bus-off, and 3200 ms at
    // 200, error-passive again. With 0 the phase keeps growing, so the member stays bus-off.
    uint64_t phase_ms = elapsed_ms;
    // Restarting after bus-off puts it back on the bus, where it fails again.
    if (settings.restart_ms != 0)
        phase_ms %= kCanErrorPassiveMs + settings.restart_ms;
    if (phase_ms < kCanErrorPassiveMs)
        return {TW_CAN_STATE_ERROR_PASSIVE, kCanErrorPassiveTxErrors, 0};
    return {TW_CAN_STATE_BUS_OFF, kCanBusOffTxErrors, 0};
}

} // namespace

std::vector<CanBusState> resolve_can_bus(const std::vector<CanSettings> &members, uint64_t elapsed_ms)
{
    std::vector<uint32_t> nominal_rates;
    std::vector<uint32_t> data_rates;
    for (const CanSettings &member : members) {
        nominal_rates.push_back(member.bitrate);
        if (member.data_bitrate != 0)
            data_rates.push_back(member.data_bitrate);
    }
    const std::optional<uint32_t> nominal = majority(nominal_rates);
    const std::optional<uint32_t> data = majority(data_rates);
    std::vector<CanBusState> states;
    for (const CanSettings &member : members) {
        // An empty optional equals no number, which is how a tie makes members mismatch. A member
        // without a data phase skips the data rate test.
        const bool matches = member.bitrate == nominal && (member.data_bitrate == 0 || member.data_bitrate == data);
        states.push_back(matches ? CanBusState{TW_CAN_STATE_ERROR_ACTIVE, 0, 0} : mismatched_state(member, elapsed_ms));
    }
    return states;
}
