// What a CAN controller runs for a requested bit rate and sample point: the
// Linux kernel's own choice (can_calc_bittiming of drivers/net/can/dev, as in
// the 6.1 kernel) from the controller's bit-timing limits and its clock, with
// the kernel's refusal of a rate more than 5 % off and the nearest rates the
// controller can run instead. Pure: the caller reads the limits
// (IFLA_CAN_BITTIMING_CONST, IFLA_CAN_DATA_BITTIMING_CONST) and the clock
// (IFLA_CAN_CLOCK) and decides what to do with the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// struct can_bittiming_const without its name: time quanta for the two phase
// segments, the resynchronisation jump width and the clock prescaler.
struct CanTimingLimits {
    uint32_t tseg1_min = 0;
    uint32_t tseg1_max = 0;
    uint32_t tseg2_min = 0;
    uint32_t tseg2_max = 0;
    uint32_t sjw_max = 0;
    uint32_t brp_min = 0;
    uint32_t brp_max = 0;
    uint32_t brp_inc = 0;
    bool operator==(const CanTimingLimits &) const = default;
};

// struct can_bittiming: the timing the kernel writes and reports back.
struct CanBitTiming {
    uint32_t bitrate = 0;       // bit/s the controller runs
    uint32_t sample_point = 0;  // 1/1000
    uint32_t tq = 0;            // ns
    uint32_t prop_seg = 0;
    uint32_t phase_seg1 = 0;
    uint32_t phase_seg2 = 0;
    uint32_t sjw = 0;
    uint32_t brp = 0;
    bool operator==(const CanBitTiming &) const = default;
};

struct CanTimingOutcome {
    // What the controller runs; empty when the kernel refuses (EDOM, or no
    // rate at all: EINVAL).
    std::optional<CanBitTiming> timing;
    // How far the rate run is from the one asked, in 1/1000 of it, rounded
    // down as the kernel reports it ("bitrate error 5.2%": 52); UINT32_MAX
    // when no prescaler comes near it at all.
    uint32_t bitrate_error = 0;
    // The rates next to the one asked that the controller can run at all,
    // below and above it (equal to it counts as both); empty where there is none.
    std::optional<uint32_t> nearest_below;
    std::optional<uint32_t> nearest_above;
};

// The kernel's limit: a rate more than 5.0 % off is refused.
inline constexpr uint32_t kCanMaxBitrateError = 50;

// The kernel's calculation for `bitrate` bit/s at `sample_point` (1/1000; 0:
// the CiA default for the rate) with `sjw` (0: 1) on a controller with
// `limits` and a clock of `clock_hz`, as the kernel sees it (the SJA1000's
// 16 MHz crystal is an 8 MHz clock there).
CanTimingOutcome calculate_can_timing(const CanTimingLimits &limits, uint32_t clock_hz, uint32_t bitrate,
                                      uint32_t sample_point, uint32_t sjw = 0);

// Why `outcome` refuses `bitrate`, in the kernel's words and then the rates
// that run: "bitrate error 5.2% too high: the controller runs 888.888 kbit/s
// or 1 Mbit/s nearby". Empty when it is taken.
std::string can_timing_refusal(const CanTimingOutcome &outcome, uint32_t bitrate);

// What runs where it differs from what was asked (`sample_point` 0: the
// default, not compared): "runs 888.888 kbit/s at 55.5 % (asked 920 kbit/s at
// 60 %)". Empty when it runs as asked or is refused.
std::string can_timing_difference(const CanTimingOutcome &outcome, uint32_t bitrate, uint32_t sample_point);
