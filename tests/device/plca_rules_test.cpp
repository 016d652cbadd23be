// The PLCA rules: one port's settings, a partial change, the segment check
// and the members' status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tidewell/plca_arguments.h"
#include "tidewell/plca_segment.h"
#include "tidewell/plca_settings.h"

namespace {

PlcaSettings node(uint32_t node_id, bool enabled = true, uint32_t node_count = 8)
{
    PlcaSettings settings;
    settings.enabled = enabled;
    settings.node_id = node_id;
    settings.node_count = node_count;
    return settings;
}

}  // namespace

TEST(PlcaSettingsRule, Table)
{
    const auto with = [](auto change) {
        PlcaSettings settings = node(1);
        change(settings);
        return settings;
    };
    const struct {
        const char *what;
        PlcaSettings settings;
        PlcaVerdict expected;
    } cases[] = {
        {"defaults: off and unconfigured", PlcaSettings{}, {}},
        {"coordinator", node(0), {}},
        {"follower at the top of the range", node(254, true, 255), {}},
        {"every value at its largest", with([](PlcaSettings &s) { s.to_timer = s.burst_count = s.burst_timer = 255; }), {}},
        {"timers and burst count at 0", with([](PlcaSettings &s) { s.to_timer = s.burst_count = s.burst_timer = 0; }), {}},
        {"off with node id 255", node(255, false), {}},
        {"node id above 255", node(256),
         {TW_STATUS_INVALID_ARGUMENT, "node id must be 0 to 255, not 256"}},
        {"node count 0", node(1, true, 0), {TW_STATUS_INVALID_ARGUMENT, "node count must be 1 to 255, not 0"}},
        {"node count 256", node(1, true, 256), {TW_STATUS_INVALID_ARGUMENT, "node count must be 1 to 255, not 256"}},
        {"TO timer 256", with([](PlcaSettings &s) { s.to_timer = 256; }),
         {TW_STATUS_INVALID_ARGUMENT, "TO timer must be 0 to 255, not 256"}},
        {"burst count far out", with([](PlcaSettings &s) { s.burst_count = 4'000'000'000u; }),
         {TW_STATUS_INVALID_ARGUMENT, "burst count must be 0 to 255, not 4000000000"}},
        {"burst timer 300", with([](PlcaSettings &s) { s.burst_timer = 300; }),
         {TW_STATUS_INVALID_ARGUMENT, "burst timer must be 0 to 255, not 300"}},
        {"the first value out of range is named", with([](PlcaSettings &s) { s.node_count = 0; s.burst_timer = 999; }),
         {TW_STATUS_INVALID_ARGUMENT, "node count must be 1 to 255, not 0"}},
        {"on without a node id", node(255), {TW_STATUS_INVALID_COMBINATION, "PLCA on needs a node id from 0 to 254"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(check_plca_settings(c.settings), c.expected) << c.what;
}

TEST(PlcaSettingsRule, ChangeKeepsWhatItLeavesOut)
{
    const PlcaSettings current{true, 3, 8, 40, 2, 100};
    EXPECT_EQ(apply_plca_change(current, {}), current);
    PlcaChange change;
    change.enabled = false;
    change.burst_timer = 0;
    EXPECT_EQ(apply_plca_change(current, change), (PlcaSettings{false, 3, 8, 40, 2, 0}));
    // Every value as a change puts every value back, whatever was there.
    EXPECT_EQ(apply_plca_change(PlcaSettings{}, plca_change_of(current)), current);
}

TEST(PlcaSettingsRule, RunningNeedsOnAndANodeId)
{
    EXPECT_TRUE(plca_running(node(0)));
    EXPECT_TRUE(plca_running(node(7)));
    EXPECT_FALSE(plca_running(node(7, false)));
    EXPECT_FALSE(plca_running(node(255)));
}

TEST(PlcaSettingsRule, AbsenceReasons)
{
    EXPECT_EQ(plca_absence_reason(PlcaAbsence::kernel_too_old), "PLCA needs kernel 6.3 or later");
    EXPECT_EQ(plca_absence_reason(PlcaAbsence::phy_without_plca), "this PHY has no PLCA");
    EXPECT_EQ(plca_absence_reason(PlcaAbsence::not_t1s), "PLCA is a 10BASE-T1S setting");
}

TEST(PlcaSegment, ProblemsTable)
{
    const struct {
        const char *what;
        std::vector<PlcaSegmentMember> members;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty segment", {}, {}},
        {"coordinator and followers", {{"a", node(0)}, {"b", node(1)}, {"c", node(7)}}, {}},
        {"nobody runs PLCA", {{"a", node(0, false)}, {"b", node(1, false)}}, {}},
        {"followers only", {{"a", node(1)}, {"b", node(2)}}, {"no coordinator"}},
        {"the coordinator has PLCA off", {{"a", node(0, false)}, {"b", node(1)}}, {"no coordinator"}},
        {"two coordinators", {{"a", node(0)}, {"b", node(1)}, {"c", node(0)}}, {"two coordinators: a, c"}},
        {"three coordinators", {{"a", node(0)}, {"b", node(0)}, {"c", node(0)}}, {"3 coordinators: a, b, c"}},
        {"a node id used twice", {{"a", node(0)}, {"b", node(2)}, {"c", node(2)}}, {"node id 2 used twice: b, c"}},
        {"a node id used three times", {{"a", node(0)}, {"b", node(2)}, {"c", node(2)}, {"d", node(2)}},
         {"node id 2 used 3 times: b, c, d"}},
        {"a member off does not count twice", {{"a", node(0)}, {"b", node(2)}, {"c", node(2, false)}}, {}},
        {"node id at the coordinator's count", {{"a", node(0, true, 4)}, {"b", node(4)}},
         {"node id 4 at or above the node count 4: b"}},
        {"only the coordinator's count matters", {{"a", node(0, true, 16)}, {"b", node(9, true, 4)}}, {}},
        {"an unconfigured member stays out", {{"a", node(0, true, 4)}, {"b", node(255)}}, {}},
        {"every finding, in order",
         {{"a", node(5)}, {"b", node(9, true, 4)}, {"c", node(9)}, {"d", node(5)}},
         {"no coordinator", "node id 5 used twice: a, d", "node id 9 used twice: b, c"}},
        {"duplicates above the count",
         {{"c0", node(0, true, 3)}, {"x", node(3)}, {"y", node(3)}, {"z", node(8)}},
         {"node id 3 used twice: x, y", "node id 3 at or above the node count 3: x, y",
          "node id 8 at or above the node count 3: z"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plca_segment_problems(c.members), c.expected) << c.what;
}

TEST(PlcaSegment, MemberStatusFollowsTheCoordinator)
{
    const std::vector<PlcaSegmentMember> with_coordinator = {{"a", node(0)}, {"b", node(1)}, {"c", node(2, false)}};
    const std::vector<PlcaSegmentMember> coordinator_off = {{"a", node(0, false)}, {"b", node(1)}};
    const struct {
        const char *what;
        PlcaSettings member;
        const std::vector<PlcaSegmentMember> &segment;
        bool up;
    } cases[] = {
        {"follower with a coordinator", node(1), with_coordinator, true},
        {"coordinator itself", node(0), with_coordinator, true},
        {"coordinator alone on its segment", node(0), {}, true},
        {"follower with PLCA off", node(2, false), with_coordinator, false},
        {"unconfigured follower", node(255), with_coordinator, false},
        {"follower whose coordinator is off", node(1), coordinator_off, false},
        {"follower alone", node(1), {}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plca_member_up(c.member, c.segment), c.up) << c.what;
}

TEST(PlcaArguments, Table)
{
    const auto change = [](bool enabled, auto fill) {
        PlcaChange c;
        c.enabled = enabled;
        fill(c);
        return c;
    };
    const auto none = [](PlcaChange &) {};
    const struct {
        const char *what;
        std::vector<std::string_view> words;
        std::optional<PlcaChange> expected;
        std::string error;
    } cases[] = {
        {"on alone", {"on"}, change(true, none), ""},
        {"off alone", {"off"}, change(false, none), ""},
        {"every key", {"on", "node-id=1", "node-count=8", "to-timer=32", "burst-count=0", "burst-timer=128"},
         change(true, [](PlcaChange &c) { c.node_id = 1; c.node_count = 8; c.to_timer = 32; c.burst_count = 0; c.burst_timer = 128; }), ""},
        {"keys in any order", {"off", "burst-timer=7", "node-id=0"},
         change(false, [](PlcaChange &c) { c.burst_timer = 7; c.node_id = 0; }), ""},
        {"out of range is the rule's to refuse", {"on", "node-id=300"},
         change(true, [](PlcaChange &c) { c.node_id = 300; }), ""},
        {"nothing", {}, std::nullopt, "PLCA needs \"on\" or \"off\" first"},
        {"a key first", {"node-id=1", "on"}, std::nullopt, "PLCA needs \"on\" or \"off\" first"},
        {"On is not on", {"On"}, std::nullopt, "PLCA needs \"on\" or \"off\" first"},
        {"unknown key", {"on", "node=1"}, std::nullopt,
         "unknown PLCA setting \"node=1\" (node-id, node-count, to-timer, burst-count, burst-timer take =N)"},
        {"key without a value sign", {"on", "node-id"}, std::nullopt,
         "unknown PLCA setting \"node-id\" (node-id, node-count, to-timer, burst-count, burst-timer take =N)"},
        {"empty value", {"on", "node-id="}, std::nullopt, "node-id needs a whole number, not \"\""},
        {"negative", {"on", "to-timer=-1"}, std::nullopt, "to-timer needs a whole number, not \"-1\""},
        {"hex", {"on", "to-timer=0x20"}, std::nullopt, "to-timer needs a whole number, not \"0x20\""},
        {"space after", {"on", "to-timer=32 "}, std::nullopt, "to-timer needs a whole number, not \"32 \""},
        {"past 32 bits", {"on", "burst-count=4294967296"}, std::nullopt,
         "burst-count needs a whole number, not \"4294967296\""},
        {"a control character is not echoed", {"on", "node-id=\x1b[2J"}, std::nullopt,
         "node-id needs a whole number, not \"\xEF\xBF\xBD[2J\""},
        {"twice", {"on", "node-id=1", "node-id=2"}, std::nullopt, "node-id is given twice"},
    };
    for (const auto &c : cases) {
        std::string error;
        EXPECT_EQ(parse_plca_arguments(c.words, error), c.expected) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}
