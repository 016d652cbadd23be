#include "tidewell/can_bit_timing.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "tidewell/can_settings.h"
#include "tidewell/can_texts.h"

namespace {

constexpr uint32_t kSyncSeg = 1;  // CAN_SYNC_SEG
constexpr uint64_t kMaxSegmentQuanta = 4096;

// The kernel's abs() of an unsigned difference: the bits read as a signed int.
uint32_t kernel_abs_difference(uint32_t a, uint32_t b)
{
    const int64_t difference = static_cast<int32_t>(a - b);
    return static_cast<uint32_t>(std::llabs(difference));
}

struct SegmentChoice {
    uint32_t sample_point = 0;
    uint32_t error = UINT_MAX;
    uint32_t tseg1 = 0;
    uint32_t tseg2 = 0;
};

// can_update_sample_point: the two segments nearest `nominal` from below for
// `tseg` quanta after the sync segment. A choice with no candidate at or
// below `nominal` keeps the segments the caller passed in, as the kernel does.
SegmentChoice update_sample_point(const CanTimingLimits &limits, uint32_t nominal, uint32_t tseg,
                                  uint32_t tseg1_before, uint32_t tseg2_before)
{
    SegmentChoice best;
    best.tseg1 = tseg1_before;
    best.tseg2 = tseg2_before;
    for (uint32_t i = 0; i <= 1; ++i) {
        uint32_t tseg2 = tseg + kSyncSeg - (nominal * (tseg + kSyncSeg)) / 1000 - i;
        if (tseg2 < limits.tseg2_min)
            tseg2 = limits.tseg2_min;
        if (tseg2 > limits.tseg2_max)
            tseg2 = limits.tseg2_max;
        uint32_t tseg1 = tseg - tseg2;
        if (tseg1 > limits.tseg1_max) {
            tseg1 = limits.tseg1_max;
            tseg2 = tseg - tseg1;
        }
        const uint32_t sample_point = 1000 * (tseg + kSyncSeg - tseg2) / (tseg + kSyncSeg);
        const uint32_t error = kernel_abs_difference(nominal, sample_point);
        if (sample_point <= nominal && error < best.error) {
            best.sample_point = sample_point;
            best.error = error;
            best.tseg1 = tseg1;
            best.tseg2 = tseg2;
        }
    }
    return best;
}

// The rates next to `bitrate` among every prescaler and bit length the limits
// allow. A rate falls as the prescaler grows, so for each bit length the
// nearest rate at or above is at the largest prescaler up to
// clock / (bitrate * bit), the nearest at or below at the smallest one past
// clock / ((bitrate + 1) * bit): two prescalers a bit length, never a walk
// through every prescaler (limits as wide as 32 bits would take minutes).
void find_nearest_rates(const CanTimingLimits &limits, uint32_t clock_hz, uint32_t bitrate, CanTimingOutcome &outcome)
{
    const uint64_t inc = limits.brp_inc ? limits.brp_inc : 1;
    const uint64_t rounded_min = ((uint64_t(limits.brp_min) + inc - 1) / inc) * inc;
    const uint64_t first_brp = rounded_min ? rounded_min : inc;
    const uint64_t shortest_bit = kSyncSeg + uint64_t(limits.tseg1_min) + limits.tseg2_min;
    const uint64_t longest_bit = kSyncSeg + uint64_t(limits.tseg1_max) + limits.tseg2_max;
    const uint64_t clock = clock_hz;
    // Past the clock every rate is 0: no prescaler beyond it runs anything.
    for (uint64_t bit = shortest_bit; bit <= longest_bit && first_brp * bit <= clock; ++bit) {
        const uint64_t highest = std::min<uint64_t>(clock / (uint64_t(bitrate) * bit), limits.brp_max);
        if (highest >= first_brp) {
            const uint64_t brp = first_brp + (highest - first_brp) / inc * inc;
            const uint64_t rate = clock / (brp * bit);
            if (!outcome.nearest_above || rate < *outcome.nearest_above)
                outcome.nearest_above = static_cast<uint32_t>(rate);
        }
        const uint64_t past = clock / ((uint64_t(bitrate) + 1) * bit) + 1;
        const uint64_t brp = past <= first_brp ? first_brp : first_brp + (past - first_brp + inc - 1) / inc * inc;
        if (brp <= limits.brp_max && brp * bit <= clock) {
            const uint64_t rate = clock / (brp * bit);
            if (!outcome.nearest_below || rate > *outcome.nearest_below)
                outcome.nearest_below = static_cast<uint32_t>(rate);
        }
    }
}

std::string percent_tenths(uint32_t tenths)
{
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

} // namespace

CanTimingOutcome calculate_can_timing(const CanTimingLimits &limits, uint32_t clock_hz, uint32_t bitrate,
                                      uint32_t sample_point, uint32_t sjw)
{
    CanTimingOutcome outcome;
    if (bitrate == 0 || clock_hz == 0)
        return outcome;  // the kernel's EINVAL: nothing to calculate
    // Segment limits no controller has (real ones stay below a few hundred
    // quanta) would make the search below run for ever: nothing runs.
    if (uint64_t(limits.tseg1_max) + limits.tseg2_max > kMaxSegmentQuanta) {
        outcome.bitrate_error = UINT32_MAX;
        return outcome;
    }
    find_nearest_rates(limits, clock_hz, bitrate, outcome);

    const uint32_t nominal = sample_point ? sample_point : default_sample_point(bitrate);
    uint32_t best_bitrate_error = UINT_MAX;
    uint32_t best_sample_point_error = UINT_MAX;
    uint32_t best_tseg = 0;
    uint32_t best_brp = 0;
    uint32_t tseg1 = 0;
    uint32_t tseg2 = 0;

    // tseg even = round down, odd = round up
    for (uint32_t tseg = (limits.tseg1_max + limits.tseg2_max) * 2 + 1;
         tseg >= (limits.tseg1_min + limits.tseg2_min) * 2 && tseg != UINT32_MAX; --tseg) {
        const uint32_t tsegall = kSyncSeg + tseg / 2;
        if (tsegall * bitrate == 0)
            continue;  // wrapped round to 0: a rate far beyond any controller
        uint32_t brp = clock_hz / (tsegall * bitrate) + tseg % 2;
        if (limits.brp_inc != 0)
            brp = (brp / limits.brp_inc) * limits.brp_inc;
        if (brp == 0 || brp < limits.brp_min || brp > limits.brp_max)
            continue;
        const uint32_t rate = clock_hz / (brp * tsegall);
        const uint32_t bitrate_error = kernel_abs_difference(bitrate, rate);
        if (bitrate_error > best_bitrate_error)
            continue;
        if (bitrate_error < best_bitrate_error)
            best_sample_point_error = UINT_MAX;
        const SegmentChoice choice = update_sample_point(limits, nominal, tseg / 2, tseg1, tseg2);
        tseg1 = choice.tseg1;
        tseg2 = choice.tseg2;
        if (choice.error >= best_sample_point_error)
            continue;
        best_sample_point_error = choice.error;
        best_bitrate_error = bitrate_error;
        best_tseg = tseg / 2;
        best_brp = brp;
        if (bitrate_error == 0 && choice.error == 0)
            break;
    }

    if (best_brp == 0) {
        outcome.bitrate_error = UINT32_MAX;  // no prescaler reaches the rate at all
        return outcome;
    }
    if (best_bitrate_error) {
        outcome.bitrate_error = static_cast<uint32_t>(uint64_t(best_bitrate_error) * 1000 / bitrate);
        if (outcome.bitrate_error > kCanMaxBitrateError)
            return outcome;
    }

    const SegmentChoice real = update_sample_point(limits, nominal, best_tseg, tseg1, tseg2);
    CanBitTiming timing;
    timing.sample_point = real.sample_point;
    timing.tq = static_cast<uint32_t>(uint64_t(best_brp) * 1000 * 1000 * 1000 / clock_hz);
    timing.prop_seg = real.tseg1 / 2;
    timing.phase_seg1 = real.tseg1 - timing.prop_seg;
    timing.phase_seg2 = real.tseg2;
    if (!sjw || !limits.sjw_max) {
        timing.sjw = 1;
    } else {
        timing.sjw = sjw > limits.sjw_max ? limits.sjw_max : sjw;
        if (real.tseg2 < timing.sjw)
            timing.sjw = real.tseg2;
    }
    timing.brp = best_brp;
    timing.bitrate = clock_hz / (timing.brp * (kSyncSeg + real.tseg1 + real.tseg2));
    outcome.timing = timing;
    return outcome;
}

std::string can_timing_refusal(const CanTimingOutcome &outcome, uint32_t bitrate)
{
    if (outcome.timing)
        return {};
    std::string reason = bitrate == 0 ? std::string("no bit rate")
                         : outcome.bitrate_error == UINT32_MAX
                             ? "the controller cannot run " + bitrate_text(bitrate)
                             : "bitrate error " + percent_tenths(outcome.bitrate_error) + " too high";
    const auto &below = outcome.nearest_below;
    const auto &above = outcome.nearest_above;
    if (below && above && *below != *above)
        reason += ": the controller runs " + bitrate_text(*below) + " or " + bitrate_text(*above) + " nearby";
    else if (below || above)
        reason += ": the nearest rate the controller runs is " + bitrate_text(below ? *below : *above);
    return reason;
}

std::string can_timing_difference(const CanTimingOutcome &outcome, uint32_t bitrate, uint32_t sample_point)
{
    if (!outcome.timing)
        return {};
    const CanBitTiming &timing = *outcome.timing;
    if (timing.bitrate == bitrate && (sample_point == 0 || timing.sample_point == sample_point))
        return {};
    std::string asked = bitrate_text(bitrate);
    if (sample_point != 0)
        asked += " at " + sample_point_text(static_cast<uint16_t>(sample_point));
    return "runs " + bitrate_text(timing.bitrate) + " at " +
           sample_point_text(static_cast<uint16_t>(timing.sample_point)) + " (asked " + asked + ")";
}
