#include "tidewell/plca_settings.h"

namespace {

// The first value out of its range, as a refusal; none when all fit.
std::optional<PlcaVerdict> out_of_range(const char *what, uint32_t value, uint32_t low, uint32_t high)
{
    if (value >= low && value <= high)
        return std::nullopt;
    return PlcaVerdict{TW_STATUS_INVALID_ARGUMENT, std::string(what) + " must be " + std::to_string(low) + " to " +
                                                       std::to_string(high) + ", not " + std::to_string(value)};
}

}  // namespace

PlcaVerdict check_plca_settings(const PlcaSettings &settings)
{
    const std::optional<PlcaVerdict> ranges[] = {
        out_of_range("node id", settings.node_id, 0, kPlcaUnconfiguredNodeId),
        out_of_range("node count", settings.node_count, 1, kPlcaMaxValue),
        out_of_range("TO timer", settings.to_timer, 0, kPlcaMaxValue),
        out_of_range("burst count", settings.burst_count, 0, kPlcaMaxValue),
        out_of_range("burst timer", settings.burst_timer, 0, kPlcaMaxValue),
    };
    for (const auto &refusal : ranges)
        if (refusal)
            return *refusal;
    if (settings.enabled && settings.node_id == kPlcaUnconfiguredNodeId)
        return {TW_STATUS_INVALID_COMBINATION, "PLCA on needs a node id from 0 to 254"};
    return {};
}

PlcaSettings apply_plca_change(const PlcaSettings &current, const PlcaChange &change)
{
    return {change.enabled.value_or(current.enabled),         change.node_id.value_or(current.node_id),
            change.node_count.value_or(current.node_count),   change.to_timer.value_or(current.to_timer),
            change.burst_count.value_or(current.burst_count), change.burst_timer.value_or(current.burst_timer)};
}

PlcaChange plca_change_of(const PlcaSettings &settings)
{
    return {settings.enabled,  settings.node_id,     settings.node_count,
            settings.to_timer, settings.burst_count, settings.burst_timer};
}

bool plca_running(const PlcaSettings &settings)
{
    return settings.enabled && settings.node_id != kPlcaUnconfiguredNodeId;
}

std::string plca_absence_reason(PlcaAbsence absence)
{
    switch (absence) {
    case PlcaAbsence::not_t1s:
        return "PLCA is a 10BASE-T1S setting";
    case PlcaAbsence::kernel_too_old:
        return "PLCA needs kernel 6.3 or later";
    case PlcaAbsence::phy_without_plca:
        break;
    }
    return "this PHY has no PLCA";
}
