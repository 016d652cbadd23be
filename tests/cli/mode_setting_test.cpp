// Mode settings: parsing to the mode word, and a word back to its setting.
#include <gtest/gtest.h>

#include "cli_error.h"
#include "mode_setting.h"
#include "name_argument.h"

namespace {

// One row: the words as the command line delivers them, and the mode word they must produce. A
// single string may hold the whole setting, as a quoted argument does.
struct SettingCase {
    std::vector<std::string> words;
    uint16_t word;
};

// The word is a sum of bits: 0x1, 0x2 and 0x4 for 10, 100 and 1000 Mbit/s, 0x80 full duplex, 0x100
// follower, 0x200 leader, 0x400 auto-negotiation. So aneg with speeds 100,1000 and both roles is
// 0x400 + 0x200 + 0x100 + 0x80 + 0x4 + 0x2 = 0x786. Full duplex is set in every row though no word
// asks for it.
TEST(ModeSetting, ParsesToTheDialogsWords)
{
    const SettingCase cases[] = {
        {{"fixed", "100", "leader"}, 0x282},
        {{"fixed", "100", "follower"}, 0x182},
        {{"fixed", "1000", "leader"}, 0x284},
        {{"fixed", "1000", "follower"}, 0x184},
        {{"fixed", "leader", "1000M"}, 0x284},      // either order, "M" suffix
        {{"FIXED 100M Follower"}, 0x182},           // one quoted argument, any case
        {{"aneg", "speeds=100,1000", "roles=leader,follower"}, 0x786},
        {{"aneg", "roles=follower", "speeds=100"}, 0x582},
        {{"aneg speeds=1000 roles=leader"}, 0x684},
        {{"aneg", "speeds=1000,1000", "roles=leader"}, 0x684}, // repeats are harmless
        // 10 Mbit/s, for 10BASE-T1S and BASE-T, on top of the dialog's choices.
        {{"aneg", "speeds=10", "roles=leader,follower"}, 0x781},
        {{"aneg", "speeds=10,100,1000", "roles=follower"}, 0x587},
        {{"fixed", "10", "leader"}, 0x281},
        {{"fixed", "follower", "10M"}, 0x181},
    };
    for (const SettingCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(link_mode_word(parse_mode_setting(c.words)), c.word);
    }
}

TEST(ModeSetting, RejectsIncompleteOrUnknownSettings)
{
    // Both forms need a speed and a role; fixed takes exactly one of each. An empty list item, as
    // after the comma in "speeds=100,", is refused, and so is a key given twice.
    const std::vector<std::vector<std::string>> cases{
        {},
        {""},
        {"auto"},
        {"aneg"},
        {"aneg", "speeds=100"},
        {"aneg", "roles=leader"},
        {"aneg", "speeds=", "roles=leader"},
        {"aneg", "speeds=100,", "roles=leader"},
        {"aneg", "speeds=25", "roles=leader"},
        {"aneg", "speeds=100", "roles=master"},
        {"aneg", "speeds=100", "speeds=1000", "roles=leader"},
        {"aneg", "speeds=100", "roles=leader", "extra"},
        {"aneg", "speed=100", "roles=leader"},
        {"fixed"},
        {"fixed", "1000"},
        {"fixed", "1000", "100"},
        {"fixed", "leader", "follower"},
        {"fixed", "1000", "leader", "follower"},
        {"fixed", "10", "100"},
        {"fixed", "25", "leader"},
    };
    for (const auto &words : cases) {
        SCOPED_TRACE(testing::PrintToString(words));
        try {
            parse_mode_setting(words);
            ADD_FAILURE() << "accepted";
        } catch (const CliError &error) {
            EXPECT_EQ(error.code(), ExitCode::Usage);
        }
    }
}

TEST(ModeSetting, WordBackToSettingOnlyWhenExact)
{
    const std::pair<uint16_t, const char *> exact[] = {
        {0x786, "aneg speeds=100,1000 roles=leader,follower"},
        {0x582, "aneg speeds=100 roles=follower"},
        {0x282, "fixed 100 leader"},
        {0x184, "fixed 1000 follower"},
        {0x787, "aneg speeds=10,100,1000 roles=leader,follower"},
        {0x781, "aneg speeds=10 roles=leader,follower"},
        {0x281, "fixed 10 leader"},
        {0x181, "fixed 10 follower"},
    };
    for (const auto &[word, setting] : exact) {
        SCOPED_TRACE(word);
        // ASSERT_EQ leaves the test at the first mismatch, before the round trip below is tried
        // with a setting the word does not have.
        ASSERT_EQ(mode_word_to_setting(word), std::optional<std::string>(setting));
        // Every setting printed parses back to its word.
        EXPECT_EQ(link_mode_word(parse_mode_setting({setting})), word);
    }
    // Words the setting cannot express: prefer, no duplex, half duplex, two roles
    // or two speeds in fixed mode, incomplete auto-negotiation, nothing at all.
    for (uint16_t word : {0x0, 0x80, 0x81, 0x481, 0x1786, 0x202, 0x382, 0x381, 0x283, 0x2C1,
                          0x400, 0x482, 0x680, 0x201})
        EXPECT_EQ(mode_word_to_setting(word), std::nullopt) << std::hex << word;
}

TEST(NameArgument, RejectsEmptyAndMalformedUtf8)
{
    EXPECT_NO_THROW(check_name_argument("Bench A"));
    // The literal is split after \xBC because the f of "fstand" is a hex digit and would be read
    // as part of the escape. The last three bytes are U+FFFD, a valid character.
    EXPECT_NO_THROW(check_name_argument("Pr\xC3\xBC" "fstand \xEF\xBF\xBD"));
    // An empty name, a two-byte sequence cut short, a byte that never occurs in UTF-8, and the
    // surrogate U+D800 encoded in three bytes.
    for (const char *bad : {"", "\xC3", "a\xFF", "\xED\xA0\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(check_name_argument(bad), CliError);
    }
}

} // namespace
