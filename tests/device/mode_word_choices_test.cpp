#include <gtest/gtest.h>

#include "tidewell/mode_word_choices.h"

namespace {

// The choice a fresh dialog decodes a word into, and the word it then encodes.
struct ChoiceCase {
    uint32_t word;
    EthModeChoice decoded;
    uint32_t encoded;
};

constexpr EthModeChoice fixed(int item) { return {false, false, false, false, false, item}; }
constexpr EthModeChoice aneg(bool s100, bool s1000, bool leader, bool follower)
{
    return {true, s100, s1000, leader, follower, FixedModeNone};
}

TEST(ModeWordChoices, DecodesAndEncodesEveryNotableWord)
{
    const ChoiceCase cases[] = {
        {0x282, fixed(0), 0x282},
        {0x182, fixed(1), 0x182},
        {0x284, fixed(2), 0x284},
        {0x184, fixed(3), 0x184},
        {0x786, aneg(true, true, true, true), 0x786},
        {0x582, aneg(true, false, false, true), 0x582},
        {0x2706, aneg(true, true, true, true), 0x786},
        {0x400, aneg(false, false, false, false), 0x480},
        {0x382, fixed(0), 0x282},   // both roles: the leader item
        {0x384, fixed(2), 0x284},
        {0x206, fixed(0), 0x282},   // both speeds: the 100M item
        {0x0, fixed(FixedModeNone), 0x80},
        {0x2, fixed(FixedModeNone), 0x80},
        {0x80, fixed(FixedModeNone), 0x80},
        {0x202, fixed(0), 0x282},   // full duplex is always added
        {0x1202, fixed(0), 0x282},  // prefer does not survive
    };
    for (const auto &c : cases) {
        const EthModeChoice decoded = decode_mode_word(c.word);
        EXPECT_EQ(decoded, c.decoded) << std::hex << c.word;
        EXPECT_EQ(encode_mode_word(decoded), c.encoded) << std::hex << c.word;
    }
}

TEST(ModeWordChoices, DecodingKeepsTheControlsOfTheOtherMode)
{
    EthModeChoice start = aneg(true, false, true, false);
    start.fixedItem = 3;
    // An aneg word keeps the fixed item; a fixed word keeps the four allowances.
    EXPECT_EQ(decode_mode_word(0x486, start).fixedItem, 3);
    const EthModeChoice f = decode_mode_word(0x282, start);
    EXPECT_FALSE(f.aneg);
    EXPECT_EQ(f.fixedItem, 0);
    EXPECT_TRUE(f.aneg100 && f.anegLeader && !f.aneg1000 && !f.anegFollower);
    // A word without a complete pair leaves the fixed item as it was.
    EXPECT_EQ(decode_mode_word(0x2, start).fixedItem, 3);
}

TEST(ModeWordChoices, EncodingIgnoresTheControlsOfTheModeNotChosen)
{
    EthModeChoice c = aneg(true, false, false, true);
    c.fixedItem = 2;
    EXPECT_EQ(encode_mode_word(c), 0x582u);
    c.aneg = false;
    EXPECT_EQ(encode_mode_word(c), 0x284u);
}

TEST(ModeWordChoices, OnlyAnIncompleteAutoNegotiationIsRefused)
{
    EXPECT_TRUE(mode_choice_is_complete(fixed(FixedModeNone)));
    EXPECT_TRUE(mode_choice_is_complete(aneg(false, true, false, true)));
    EXPECT_FALSE(mode_choice_is_complete(aneg(false, false, true, false)));  // no speed
    EXPECT_FALSE(mode_choice_is_complete(aneg(true, false, false, false)));  // no role
    EXPECT_FALSE(mode_choice_is_complete(aneg(false, false, false, false))); // neither
}

} // namespace
