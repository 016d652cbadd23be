/*
 * Checks how long a device or one of its interfaces counts as identifying, with the time passed in
 * as an argument so that nothing has to wait.
 */
#include <gtest/gtest.h>

#include "devices/identify_state.h"

namespace {

using namespace std::chrono_literals;

TEST(IdentifyState, LastsAFewSecondsPerDeviceOrInterface)
{
    IdentifyState state;
    const auto t0 = IdentifyState::Clock::time_point{} + 100s;
    state.start(1001, std::nullopt, t0);
    state.start(1002, uint16_t{2}, t0);

    EXPECT_TRUE(state.identifying(1001, std::nullopt, t0 + 2s));
    EXPECT_FALSE(state.identifying(1001, uint16_t{0}, t0 + 2s)) << "the device, not its interfaces";
    EXPECT_TRUE(state.identifying(1002, uint16_t{2}, t0 + 2s));
    EXPECT_FALSE(state.identifying(1002, std::nullopt, t0 + 2s));
    EXPECT_FALSE(state.identifying(1002, uint16_t{3}, t0 + 2s));
    EXPECT_FALSE(state.identifying(1001, std::nullopt, t0 + IdentifyState::kDuration));

    // Identifying again restarts the time.
    state.start(1001, std::nullopt, t0 + 2s);
    EXPECT_TRUE(state.identifying(1001, std::nullopt, t0 + 4s));

    // The question about t0 + 4s was answered with true just before: only an entry that was
    // removed, not merely run out, can now give false.
    state.expire(t0 + 10s);
    EXPECT_FALSE(state.identifying(1001, std::nullopt, t0 + 4s)) << "expired entries are gone";
}

}  // namespace
