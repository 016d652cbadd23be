#include "devices/host/can_timing_check.h"

namespace {

// The calculation for one phase; empty when the controller says no limits.
std::optional<CanTimingOutcome> calculated(const std::optional<CanTimingLimits> &limits, uint32_t clock_hz,
                                           uint32_t bitrate, uint32_t sample_point)
{
    if (!limits || clock_hz == 0 || bitrate == 0)
        return std::nullopt;
    return calculate_can_timing(*limits, clock_hz, bitrate, sample_point);
}

// Whether a phase runs what `bitrate` at `sample_point` gives.
bool phase_runs(const std::optional<CanTimingLimits> &limits, uint32_t clock_hz, uint32_t bitrate,
                uint32_t sample_point, uint32_t running_rate, uint32_t running_point)
{
    if (const auto outcome = calculated(limits, clock_hz, bitrate, sample_point); outcome && outcome->timing)
        return outcome->timing->bitrate == running_rate && outcome->timing->sample_point == running_point;
    return bitrate == running_rate && (sample_point == 0 || sample_point == running_point);
}

}  // namespace

Outcome check_can_timing(const HostCanInfo &now, const CanSettings &asked, const std::string &ifname,
                         std::string &runs)
{
    runs.clear();
    const struct {
        const char *phase;
        const std::optional<CanTimingLimits> &limits;
        uint32_t bitrate;
        uint32_t sample_point;
    } phases[] = {{"", now.limits, asked.bitrate, asked.sample_point},
                  {"data phase ", now.data_limits, asked.data_bitrate, asked.data_sample_point}};
    for (const auto &phase : phases) {
        const auto outcome = calculated(phase.limits, now.clock_hz, phase.bitrate, phase.sample_point);
        if (!outcome)
            continue;
        if (!outcome->timing)
            return {TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE,
                    ifname + " " + phase.phase + can_timing_refusal(*outcome, phase.bitrate)};
        if (const std::string difference = can_timing_difference(*outcome, phase.bitrate, phase.sample_point);
            !difference.empty())
            runs += (runs.empty() ? "" : "; ") + std::string(phase.phase) + difference;
    }
    return {};
}

bool runs_as_written(const HostCanInfo &now, const CanSettings &wanted)
{
    if (!now.settings)
        return false;
    const CanSettings &running = *now.settings;
    if (running.restart_ms != wanted.restart_ms ||
        !phase_runs(now.limits, now.clock_hz, wanted.bitrate, wanted.sample_point, running.bitrate,
                    running.sample_point))
        return false;
    if (wanted.data_bitrate == 0 || running.data_bitrate == 0)
        return wanted.data_bitrate == running.data_bitrate;
    return phase_runs(now.data_limits, now.clock_hz, wanted.data_bitrate, wanted.data_sample_point,
                      running.data_bitrate, running.data_sample_point);
}
