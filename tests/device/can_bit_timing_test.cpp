// What a CAN controller runs for a requested rate and sample point, as the
// kernel's calculation chooses it, and the texts that say so. An SJA1000 as the
// kernel sees it: an 8 MHz clock (its 16 MHz crystal halved) and the driver's
// limits.
#include <gtest/gtest.h>

#include "tidewell/can_bit_timing.h"

namespace {

constexpr CanTimingLimits kSja1000{1, 16, 1, 8, 4, 1, 64, 1};
constexpr uint32_t kSja1000Clock = 8'000'000;

TEST(CanBitTiming, TakesWhatTheKernelTakesWithTheTimingItWrites)
{
    struct Case {
        uint32_t bitrate, sample_point, sjw;
        CanBitTiming runs;  // bitrate, sample point, tq, prop, phase1, phase2, sjw, brp
        uint32_t bitrate_error;
        const char *difference;
    };
    const Case cases[] = {
        {500'000, 0, 0, {500'000, 875, 125, 6, 7, 2, 1, 1}, 0, ""},
        {125'000, 0, 0, {125'000, 875, 500, 6, 7, 2, 1, 4}, 0, ""},
        {83'333, 0, 0, {83'333, 875, 750, 6, 7, 2, 1, 6}, 0, ""},
        // A hand-set sjw is kept, capped by the limit and by phase 2.
        {500'000, 0, 2, {500'000, 875, 125, 6, 7, 2, 2, 1}, 0, ""},
        {500'000, 875, 9, {500'000, 875, 125, 6, 7, 2, 2, 1}, 0, ""},
        // Approximated: taken, and said.
        {920'000, 600, 0, {888'888, 555, 125, 2, 2, 4, 1, 1}, 33,
         "runs 888.888 kbit/s at 55.5 % (asked 920 kbit/s at 60 %)"},
        {1'000'000, 999, 0, {1'000'000, 875, 125, 3, 3, 1, 1, 1}, 0,
         "runs 1 Mbit/s at 87.5 % (asked 1 Mbit/s at 99.9 %)"},
        {500'000, 999, 0, {500'000, 937, 125, 7, 7, 1, 1, 1}, 0,
         "runs 500 kbit/s at 93.7 % (asked 500 kbit/s at 99.9 %)"},
        // The slowest rate: the default sample point is out of reach, unsaid.
        {5'000, 0, 0, {5'000, 680, 8000, 8, 8, 8, 1, 64}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitrate << " at " << c.sample_point << ", sjw " << c.sjw);
        const CanTimingOutcome outcome = calculate_can_timing(kSja1000, kSja1000Clock, c.bitrate, c.sample_point, c.sjw);
        ASSERT_TRUE(outcome.timing);
        EXPECT_EQ(*outcome.timing, c.runs);
        EXPECT_EQ(outcome.bitrate_error, c.bitrate_error);
        EXPECT_EQ(can_timing_difference(outcome, c.bitrate, c.sample_point), c.difference);
        EXPECT_EQ(can_timing_refusal(outcome, c.bitrate), "");
    }
}

TEST(CanBitTiming, RefusesWhatTheKernelRefusesNamingTheNearestRates)
{
    struct Case {
        uint32_t bitrate;
        uint32_t bitrate_error;
        std::optional<uint32_t> below, above;
        const char *reason;
    };
    const Case cases[] = {
        {950'000, 52, 888'888, 1'000'000,
         "bitrate error 5.2% too high: the controller runs 888.888 kbit/s or 1 Mbit/s nearby"},
        {3'000'000, 111, 2'666'666, std::nullopt,
         "bitrate error 11.1% too high: the nearest rate the controller runs is 2.666666 Mbit/s"},
        {1'000, UINT32_MAX, std::nullopt, 5'000,
         "the controller cannot run 1 kbit/s: the nearest rate the controller runs is 5 kbit/s"},
        {0, 0, std::nullopt, std::nullopt, "no bit rate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bitrate);
        const CanTimingOutcome outcome = calculate_can_timing(kSja1000, kSja1000Clock, c.bitrate, 0, 2);
        EXPECT_FALSE(outcome.timing);
        EXPECT_EQ(outcome.bitrate_error, c.bitrate_error);
        EXPECT_EQ(outcome.nearest_below, c.below);
        EXPECT_EQ(outcome.nearest_above, c.above);
        EXPECT_EQ(can_timing_refusal(outcome, c.bitrate), c.reason);
        EXPECT_EQ(can_timing_difference(outcome, c.bitrate, 0), "");
    }
    // Limits no controller has are refused at once, never searched through.
    const CanTimingLimits absurd{1, UINT32_MAX, 1, UINT32_MAX, 4, 1, UINT32_MAX, 1};
    const CanTimingOutcome outcome = calculate_can_timing(absurd, kSja1000Clock, 500'000, 0, 0);
    EXPECT_FALSE(outcome.timing);
    EXPECT_EQ(can_timing_refusal(outcome, 500'000), "the controller cannot run 500 kbit/s");
    // A prescaler range as wide as 32 bits with the fastest clock: the nearest
    // rates are found at once, not by a walk through every prescaler (minutes).
    const CanTimingLimits wide_prescaler{1, 16, 1, 8, 4, 1, UINT32_MAX, 1};
    const CanTimingOutcome slow = calculate_can_timing(wide_prescaler, UINT32_MAX, 7, 0, 0);
    EXPECT_EQ(slow.nearest_below, 7u);
    EXPECT_EQ(slow.nearest_above, 7u);
}

// The kernel's limit is "more than 5.0 %": 5.0 runs, 5.1 does not. A 16 MHz
// clock with a prescaler step of 2 makes both reachable.
TEST(CanBitTiming, FivePercentOffIsTheLastRateTaken)
{
    constexpr CanTimingLimits stepped{1, 16, 1, 8, 4, 2, 128, 2};
    // 1 Mbit/s is the nearest this controller runs to both.
    const CanTimingOutcome five = calculate_can_timing(stepped, 16'000'000, 1'052'632, 0, 0);
    ASSERT_TRUE(five.timing);
    EXPECT_EQ(five.timing->bitrate, 1'000'000u);
    EXPECT_EQ(five.bitrate_error, 50u);
    const CanTimingOutcome more = calculate_can_timing(stepped, 16'000'000, 1'054'000, 0, 0);
    EXPECT_FALSE(more.timing);
    EXPECT_EQ(more.bitrate_error, 51u);
}

} // namespace
