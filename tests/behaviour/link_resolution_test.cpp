#include <gtest/gtest.h>

#include <cstdint>

#include "devices/link_resolution.h"

namespace {

// Shorthands for configured words.
constexpr uint16_t M10 = TW_ETH_LINK_MODE_10MBIT;
constexpr uint16_t M100 = TW_ETH_LINK_MODE_100MBIT;
constexpr uint16_t M1000 = TW_ETH_LINK_MODE_1000MBIT;
constexpr uint16_t FD = TW_ETH_LINK_MODE_DUPLEX_FULL;
constexpr uint16_t L = TW_ETH_LINK_MODE_LEADER;
constexpr uint16_t F = TW_ETH_LINK_MODE_FOLLOWER;
constexpr uint16_t LP = TW_ETH_LINK_MODE_LEADER_PREFERRED;
constexpr uint16_t FP = TW_ETH_LINK_MODE_FOLLOWER_PREFERRED;
constexpr uint16_t AN = TW_ETH_LINK_MODE_ANEG;

constexpr Ttw_interface_type T1 = TW_INTERFACE_T1;
constexpr Ttw_interface_type T1S = TW_INTERFACE_T1S;
constexpr Ttw_interface_type BT = TW_INTERFACE_T;

struct LinkCase {
    const char *name;
    Ttw_interface_type type_a;
    uint16_t mode_a;
    Ttw_interface_type type_b;
    uint16_t mode_b;
    LinkOutcome outcome;
    uint16_t running_a;  // 0 when down
    uint16_t running_b;
};

// End a carries the lower serial number, so it leads whenever nothing else decides.
constexpr LinkCase kCases[] = {
    // Both ends negotiate: the fastest common speed.
    {"aneg-both-speeds", T1, AN | FD | M100 | M1000 | L, T1, AN | FD | M100 | M1000 | F,
     LinkOutcome::Up, AN | FD | M1000 | L, AN | FD | M1000 | F},
    {"aneg-common-100", T1, AN | M100 | M1000 | L, T1, AN | M100 | F, LinkOutcome::Up,
     AN | FD | M100 | L, AN | FD | M100 | F},
    {"aneg-no-common-speed", T1, AN | M100 | L, T1, AN | M1000 | F, LinkOutcome::NoCommonSpeed, 0,
     0},
    // Forced against forced.
    {"forced-opposite", T1, AN | M1000 | F, T1, AN | M1000 | L, LinkOutcome::Up,
     AN | FD | M1000 | F, AN | FD | M1000 | L},
    {"forced-both-leader", T1, AN | M1000 | L, T1, AN | M1000 | L, LinkOutcome::RoleConflict, 0,
     0},
    {"forced-both-follower", T1, AN | M100 | F, T1, AN | M100 | F, LinkOutcome::RoleConflict, 0,
     0},
    // Forced against free: the free end takes the other role, whatever it prefers.
    {"forced-follower-vs-free", T1, AN | M1000 | F, T1, AN | M1000 | L | F, LinkOutcome::Up,
     AN | FD | M1000 | F, AN | FD | M1000 | L},
    {"free-vs-forced-leader", T1, AN | M1000 | L | F, T1, AN | M1000 | L, LinkOutcome::Up,
     AN | FD | M1000 | F, AN | FD | M1000 | L},
    {"forced-leader-vs-preferring-leader", T1, AN | M1000 | L, T1, AN | M1000 | LP,
     LinkOutcome::Up, AN | FD | M1000 | L, AN | FD | M1000 | F},
    // Free against free: opposite preferences win, a single preference wins,
    // equal or no preferences fall to the tie-breaker (a leads).
    {"prefs-opposite", T1, AN | M1000 | FP, T1, AN | M1000 | LP, LinkOutcome::Up,
     AN | FD | M1000 | F, AN | FD | M1000 | L},
    {"pref-one-side", T1, AN | M1000 | L | F, T1, AN | M1000 | LP, LinkOutcome::Up,
     AN | FD | M1000 | F, AN | FD | M1000 | L},
    {"prefs-both-leader-tie", T1, AN | M1000 | LP, T1, AN | M1000 | LP, LinkOutcome::Up,
     AN | FD | M1000 | L, AN | FD | M1000 | F},
    {"prefs-both-follower-tie", T1, AN | M1000 | FP, T1, AN | M1000 | FP, LinkOutcome::Up,
     AN | FD | M1000 | L, AN | FD | M1000 | F},
    {"no-prefs-tie", T1, AN | M100 | M1000 | L | F, T1, AN | M100 | M1000 | L | F,
     LinkOutcome::Up, AN | FD | M1000 | L, AN | FD | M1000 | F},
    // Both fixed.
    {"fixed-match", T1, FD | M100 | L, T1, FD | M100 | F, LinkOutcome::Up, FD | M100 | L,
     FD | M100 | F},
    {"fixed-speed-mismatch", T1, FD | M100 | L, T1, FD | M1000 | F, LinkOutcome::NoCommonSpeed, 0,
     0},
    {"fixed-same-role", T1, FD | M1000 | F, T1, FD | M1000 | F, LinkOutcome::RoleConflict, 0, 0},
    {"fixed-prefer-is-forced", T1, FD | M1000 | LP, T1, FD | M1000 | LP, LinkOutcome::RoleConflict,
     0, 0},
    // Mixed: BASE-T1 has no parallel detection.
    {"aneg-vs-fixed", T1, AN | M100 | M1000 | L | F, T1, FD | M100 | F,
     LinkOutcome::AnegAgainstFixed, 0, 0},
    {"fixed-vs-aneg", T1, FD | M1000 | L, T1, AN | M1000 | F, LinkOutcome::AnegAgainstFixed, 0,
     0},
    // Words that cannot run.
    {"fixed-two-speeds", T1, FD | M100 | M1000 | L, T1, FD | M100 | F, LinkOutcome::InvalidMode, 0,
     0},
    {"fixed-no-role", T1, FD | M100, T1, FD | M100 | F, LinkOutcome::InvalidMode, 0, 0},
    {"aneg-no-role", T1, AN | M100, T1, AN | M100 | F, LinkOutcome::InvalidMode, 0, 0},
    {"t1-fixed-10M", T1, FD | M10 | L, T1, FD | M10 | F, LinkOutcome::InvalidMode, 0, 0},
    {"t1-aneg-only-10M", T1, AN | M10 | L, T1, AN | M10 | M100 | F, LinkOutcome::InvalidMode, 0,
     0},
    {"empty-word", T1, 0, T1, AN | M100 | F, LinkOutcome::InvalidMode, 0, 0},
    // 10BASE-T1S: 10 Mbit/s only, no roles at all.
    {"t1s-fixed", T1S, FD | M10 | L, T1S, FD | M10 | L, LinkOutcome::Up, FD | M10, FD | M10},
    {"t1s-aneg-no-roles", T1S, AN | M10, T1S, AN | M10, LinkOutcome::Up, AN | FD | M10,
     AN | FD | M10},
    {"t1s-100M", T1S, FD | M100 | L, T1S, FD | M100 | F, LinkOutcome::InvalidMode, 0, 0},
    // BASE-T: 10/100/1000; roles only at 1000.
    {"baset-aneg-1000-roles", BT, AN | M10 | M100 | M1000 | L | F, BT, AN | M100 | M1000 | L,
     LinkOutcome::Up, AN | FD | M1000 | F, AN | FD | M1000 | L},
    {"baset-aneg-1000-conflict", BT, AN | M1000 | L, BT, AN | M100 | M1000 | L,
     LinkOutcome::RoleConflict, 0, 0},
    {"baset-aneg-100-no-roles", BT, AN | M10 | M100 | L, BT, AN | M100 | M1000 | L,
     LinkOutcome::Up, AN | FD | M100, AN | FD | M100},
    {"baset-aneg-10", BT, AN | M10 | F, BT, AN | M10 | M100 | F, LinkOutcome::Up, AN | FD | M10,
     AN | FD | M10},
    {"baset-fixed-100-same-role", BT, FD | M100 | L, BT, FD | M100 | L, LinkOutcome::Up, FD | M100,
     FD | M100},
    {"baset-fixed-1000-same-role", BT, FD | M1000 | L, BT, FD | M1000 | L,
     LinkOutcome::RoleConflict, 0, 0},
    // Ends that cannot meet at all.
    {"t1-to-baset", T1, AN | M100 | L, BT, AN | M100 | F, LinkOutcome::TypeMismatch, 0, 0},
    {"t1-to-can", T1, AN | M100 | L, TW_INTERFACE_CAN, 0, LinkOutcome::NotEthernet, 0, 0},
};

class LinkResolutionTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkResolutionTable, ResolvesBothEnds)
{
    const LinkCase &c = GetParam();
    const LinkResolution r =
        resolve_link({c.type_a, c.mode_a, 1001, 0}, {c.type_b, c.mode_b, 1002, 0});
    EXPECT_EQ(r.outcome, c.outcome) << link_outcome_text(r.outcome);
    EXPECT_EQ(r.running_mode_a, c.running_a);
    EXPECT_EQ(r.running_mode_b, c.running_b);
    EXPECT_EQ(r.link_state(), c.outcome == LinkOutcome::Up ? TW_ETH_LINK_STATE_UP
                                                           : TW_ETH_LINK_STATE_DOWN);

    // Swapping the cable's ends changes nothing but which side the tie-breaker
    // favours; keep the keys with their ends so the answer must mirror.
    const LinkResolution mirrored =
        resolve_link({c.type_b, c.mode_b, 1002, 0}, {c.type_a, c.mode_a, 1001, 0});
    EXPECT_EQ(mirrored.outcome, c.outcome);
    EXPECT_EQ(mirrored.running_mode_a, c.running_b);
    EXPECT_EQ(mirrored.running_mode_b, c.running_a);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkResolutionTable, ::testing::ValuesIn(kCases),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST(LinkResolution, TieBreakerDecidesWhoLeadsBetweenEqualEnds)
{
    constexpr uint16_t free_word = AN | M1000 | L | F;
    auto a_role = [](LinkEnd a, LinkEnd b) {
        a.type = b.type = T1;
        a.configured_mode = b.configured_mode = free_word;
        return resolve_link(a, b).running_mode_a & (L | F);
    };
    // Serial numbers compare as numbers, not as texts.
    EXPECT_EQ(a_role({.serial_number = 9}, {.serial_number = 10}), L);
    EXPECT_EQ(a_role({.serial_number = 300}, {.serial_number = 200}), F);
    // A cable looped between two ports of one device: the lower port leads.
    EXPECT_EQ(a_role({.serial_number = 7, .interface_index = 3}, {.serial_number = 7, .interface_index = 1}), F);
}

TEST(LinkResolution, UncabledIsDown)
{
    const LinkResolution r = resolve_uncabled();
    EXPECT_FALSE(r.up());
    EXPECT_EQ(r.link_state(), TW_ETH_LINK_STATE_DOWN);
    EXPECT_EQ(r.running_mode_a, 0);
    EXPECT_EQ(link_outcome_text(r.outcome), "not cabled");
}

}  // namespace
