// What the host backend decides about CAN timing before it writes: what a
// controller runs for a rate (refused, approximated, exact), whether a port
// already runs its stored settings, and what a start or a re-appearance does
// for a port. Pure: the controller as its link message reports it.
#include <gtest/gtest.h>

#include "devices/host/can_recovery.h"
#include "devices/host/can_timing_check.h"

namespace {

// An SJA1000 at 500 kbit/s, 87.5 %, sjw 2, as its driver reports it.
HostCanInfo sja1000(std::optional<CanSettings> settings = CanSettings{500000, 875, 0, 0, 0})
{
    HostCanInfo info;
    info.settings = settings;
    if (settings)
        info.timing = CanBitTiming{settings->bitrate, settings->sample_point, 125, 6, 7, 2, 2, 1};
    info.limits = CanTimingLimits{1, 16, 1, 8, 4, 1, 64, 1};
    info.clock_hz = 8000000;
    return info;
}

}  // namespace

TEST(CanTimingCheck, RefusesWhatTheKernelWouldAndSaysWhatRunsOtherwise)
{
    struct Case {
        const char *name;
        HostCanInfo controller;
        CanSettings asked;
        Ttw_status status;
        const char *said;  // in the reason (refused) or in what runs (taken); "" for nothing
    };
    HostCanInfo without_limits = sja1000();
    without_limits.limits.reset();
    const Case cases[] = {
        {"5.2 % off", sja1000(), {950000, 0, 0, 0, 0}, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE,
         "can0 bitrate error 5.2% too high"},
        {"5.2 % off names the rate nearby", sja1000(), {950000, 0, 0, 0, 0},
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "1 Mbit/s"},
        {"rate approximated", sja1000(), {920000, 600, 0, 0, 0}, TW_STATUS_SUCCESS, "runs 888.888 kbit/s at 55.5 %"},
        {"sample point approximated", sja1000(), {1000000, 999, 0, 0, 0}, TW_STATUS_SUCCESS, "runs 1 Mbit/s at 87.5 %"},
        {"runs as asked", sja1000(), {250000, 875, 0, 0, 0}, TW_STATUS_SUCCESS, ""},
        {"default sample point is not compared", sja1000(), {125000, 0, 0, 0, 0}, TW_STATUS_SUCCESS, ""},
        {"no limits: the kernel's to decide", without_limits, {950000, 0, 0, 0, 0}, TW_STATUS_SUCCESS, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string runs = "left over";
        const Outcome outcome = check_can_timing(c.controller, c.asked, "can0", runs);
        EXPECT_EQ(outcome.status, c.status);
        const std::string &said = outcome.failed() ? outcome.reason : runs;
        if (*c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
    }
}

TEST(CanTimingCheck, APortRunningItsStoredSettingsNeedsNoWrite)
{
    struct Case {
        const char *name;
        HostCanInfo controller;
        CanSettings wanted;
        bool runs;
    };
    HostCanInfo approximated = sja1000(CanSettings{888888, 555, 0, 0, 0});
    HostCanInfo restarting = sja1000(CanSettings{500000, 875, 0, 0, 100});
    const Case cases[] = {
        {"same rate and point", sja1000(), {500000, 875, 0, 0, 0}, true},
        {"default point the kernel chose", sja1000(), {500000, 0, 0, 0, 0}, true},
        {"an approximated rate as the kernel runs it", approximated, {920000, 600, 0, 0, 0}, true},
        {"another rate", sja1000(), {250000, 875, 0, 0, 0}, false},
        {"another restart delay", restarting, {500000, 875, 0, 0, 0}, false},
        {"no timing at all (driver reloaded)", sja1000(std::nullopt), {500000, 875, 0, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runs_as_written(c.controller, c.wanted), c.runs);
    }
}

TEST(CanRecoveryPlan, PutsBackWhatTheFileHoldsAndBringsUpWhatTheServiceLeftDown)
{
    const CanSettings stored{250000, 875, 0, 0, 0};
    const WholeCanTiming found{{500000, 875, 125, 6, 7, 2, 2, 1}, std::nullopt, 0};
    const CanTakeDown taken_down{"can0", 42, 0, true, found};
    struct Case {
        const char *name;
        HostCanInfo now;
        bool up;
        std::optional<CanSettings> stored;
        const CanTakeDown *record;
        bool was_up;
        std::optional<CanTimingWrite> write;
        bool bring_up;
    };
    const Case cases[] = {
        {"killed after the timing, before the bring-up", sja1000(stored), false, stored, &taken_down, false,
         std::nullopt, true},
        {"killed before the timing: the file's goes in", sja1000(), false, stored, &taken_down, false,
         CanTimingWrite{stored}, true},
        {"killed, nothing stored: the timing found goes back whole", sja1000(CanSettings{125000, 875, 0, 0, 0}), false,
         std::nullopt, &taken_down, false, CanTimingWrite{found}, true},
        {"start, running what the file holds: untouched", sja1000(stored), true, stored, nullptr, false, std::nullopt,
         false},
        {"start, running another rate: put back", sja1000(), true, stored, nullptr, false, CanTimingWrite{stored},
         false},
        {"start, down by hand: put back, left down", sja1000(), false, stored, nullptr, false,
         CanTimingWrite{stored}, false},
        {"driver reloaded, was up: timing and up", sja1000(std::nullopt), false, stored, nullptr, true,
         CanTimingWrite{stored}, true},
        {"driver reloaded, nothing stored: cannot come up", sja1000(std::nullopt), false, std::nullopt, nullptr,
         true, std::nullopt, false},
        {"nothing stored, nothing recorded", sja1000(), true, std::nullopt, nullptr, false, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CanRecoveryPlan plan = plan_can_recovery(c.now, c.up, c.stored, c.record, c.was_up);
        EXPECT_EQ(plan.write, c.write);
        EXPECT_EQ(plan.bring_up, c.bring_up);
        EXPECT_EQ(plan.why.empty(), plan.empty());
    }
}
