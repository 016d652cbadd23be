// CAN bit rates and sample points as people read and type them.
#include <optional>

#include <gtest/gtest.h>

#include "tidewell/can_setting_texts.h"
#include "tidewell/can_texts.h"

namespace {

// Checks the conversions between CAN numbers and their text with tables of cases. The first test
// formats each bit rate and sample point and parses the result back to the same number. The second
// gives every input to the three parsers for rates, sample points and milliseconds, where an empty
// optional means refused.
TEST(CanTexts, RatesAndSamplePointsInTheirUnits)
{
    // The unit steps up at 1,000 and 1,000,000, and decimals appear only as far as needed: 999
    // stays in bit/s and 83,333 becomes 83.333 kbit/s. The largest 32-bit value keeps all six
    // decimals, so rounding would break the way back.
    const struct {
        uint32_t bitrate;
        const char *text;
    } rates[] = {
        {0, "0 bit/s"},         {10, "10 bit/s"},          {999, "999 bit/s"},
        {1'000, "1 kbit/s"},    {83'333, "83.333 kbit/s"}, {500'000, "500 kbit/s"},
        {1'000'000, "1 Mbit/s"}, {2'500'000, "2.5 Mbit/s"}, {1'234'567, "1.234567 Mbit/s"},
        {4'294'967'295u, "4294.967295 Mbit/s"},
    };
    for (const auto &r : rates) {
        EXPECT_EQ(bitrate_text(r.bitrate), r.text);
        // What is shown reads back as the same rate.
        EXPECT_EQ(parse_bitrate(r.text), r.bitrate) << r.text;
    }
    // Sample points are held in thousandths, so 875 reads as 87.5 %.
    const struct {
        uint16_t permille;
        const char *text;
    } points[] = {{875, "87.5 %"}, {800, "80 %"}, {5, "0.5 %"}, {0, "0 %"}};
    for (const auto &p : points) {
        EXPECT_EQ(sample_point_text(p.permille), p.text);
        EXPECT_EQ(parse_sample_point(p.text), p.permille) << p.text;
    }
}

TEST(CanTexts, ReadsWhatPeopleTypeAndRefusesTheRest)
{
    // For sample points a bare 0.875 is a fraction and 87.5 a percentage, and both give 875; with
    // the sign, 0.5 % gives 5. A bare 500000 is a rate and a time but no sample point.
    const struct {
        const char *text;
        std::optional<uint32_t> bitrate;
        std::optional<uint16_t> samplePoint;
        std::optional<uint32_t> milliseconds;
    } cases[] = {
        {"500000", 500'000, std::nullopt, 500'000},
        {" 500k ", 500'000, std::nullopt, std::nullopt},
        {"500 kbit/s", 500'000, std::nullopt, std::nullopt},
        {"2M", 2'000'000, std::nullopt, std::nullopt},
        {"2.5 Mbit/s", 2'500'000, std::nullopt, std::nullopt},
        {"0.5M", 500'000, std::nullopt, std::nullopt},
        {"125000 bit/s", 125'000, std::nullopt, std::nullopt},
        {"87.5", std::nullopt, 875, std::nullopt},  // no rate has a fraction of a bit/s
        {"87.5 %", std::nullopt, 875, std::nullopt},
        {"80%", std::nullopt, 800, std::nullopt},
        {"0.875", std::nullopt, 875, std::nullopt},
        {"05", 5, 50, 5},
        {"100 ms", std::nullopt, std::nullopt, 100},
        {"0", 0, 0, 0},
        // Refused by all three.
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt, std::nullopt},
        {"-500k", std::nullopt, std::nullopt, std::nullopt},
        {"5.", std::nullopt, std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt, std::nullopt},
        {"500 kbps", std::nullopt, std::nullopt, std::nullopt},
        {"500m", std::nullopt, std::nullopt, std::nullopt},
        {"0.8755", std::nullopt, std::nullopt, std::nullopt},  // finer than 1/1000
        {"4294967296", std::nullopt, std::nullopt, std::nullopt},  // above 2^32 - 1
        {"5000M", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // An empty optional never equals a number, so a refusal cannot pass for the accepted "0".
        EXPECT_EQ(parse_bitrate(c.text), c.bitrate);
        EXPECT_EQ(parse_sample_point(c.text), c.samplePoint);
        EXPECT_EQ(parse_milliseconds(c.text), c.milliseconds);
    }
}

// The command line takes ip's forms only: a bare number is a fraction.
TEST(CanTexts, SamplePointWordsAreFractionsOrCarryTheirSign)
{
    const struct {
        const char *text;
        std::optional<uint16_t> permille;
    } cases[] = {
        {"0.875", 875}, {"87.5%", 875}, {"87.5 %", 875}, {"0.6", 600}, {"0", 0}, {"100%", 1000},
        {"1", std::nullopt}, {"1.0", std::nullopt}, {"87.5", std::nullopt}, {"60", std::nullopt},
        {"%", std::nullopt}, {"", std::nullopt}, {".5", std::nullopt}, {"0.8755", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse_sample_point_word(c.text), c.permille) << c.text;
}

// The rows show prints and watch compares; only those that differ are changes.
TEST(CanTexts, SettingRowsAndTheirChanges)
{
    const CanSettings fd{500'000, 875, 2'000'000, 750, 0};
    EXPECT_EQ(can_setting_texts(TW_INTERFACE_CAN_FD, fd),
              (std::vector<CanSettingText>{{"Bit rate", "500 kbit/s"},
                                           {"Sample point", "87.5 %"},
                                           {"Data bit rate", "2 Mbit/s, sample point 75 %"},
                                           {"Restart after bus-off", "never"}}));
    EXPECT_EQ(can_timing_texts(TW_INTERFACE_CAN, {125'000, 800, 0, 0, 100}).size(), 2u);
    EXPECT_EQ(can_setting_changes(TW_INTERFACE_CAN_FD, fd, {250'000, 875, 0, 0, 100}),
              (std::vector<CanSettingChange>{{"Bit rate", "500 kbit/s", "250 kbit/s"},
                                             {"Data bit rate", "2 Mbit/s, sample point 75 %", "(none)"},
                                             {"Restart after bus-off", "never", "100 ms"}}));
    EXPECT_TRUE(can_setting_changes(TW_INTERFACE_CAN_FD, fd, fd).empty());
}

} // namespace
