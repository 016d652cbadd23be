// The set-can words: parsed to what they name, merged over the settings in
// force, or refused with a usage error before anything is sent.
#include <functional>

#include <gtest/gtest.h>

#include "can_setting.h"
#include "cli_error.h"

namespace {

void expect_usage_error(const std::function<void()> &run, const char *reason)
{
    try {
        run();
        ADD_FAILURE() << "accepted";
    } catch (const CliError &error) {
        EXPECT_EQ(error.code(), ExitCode::Usage);
        EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
}

} // namespace

TEST(CanSetting, ParsesRatesSamplePointsAndRestart)
{
    struct Case {
        std::vector<std::string> words;
        CanSettingRequest request;
    };
    const Case cases[] = {
        {{"bitrate=500000"}, {500000, {}, {}, {}, {}}},
        {{"bitrate=500k", "sample-point=0.875"}, {500000, 875, {}, {}, {}}},
        {{"dbitrate=2M", "bitrate=1M", "dsample-point=0.75"}, {1000000, {}, 2000000, 750, {}}},
        {{"bitrate=125k", "restart-ms=0"}, {125000, {}, {}, {}, 0}},
        {{"restart-ms=100", "sample-point=0.7"}, {{}, 700, {}, {}, 100}},
        {{"sample-point=87.5%"}, {{}, 875, {}, {}, {}}},
        {{"dbitrate=0"}, {{}, {}, 0, {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(parse_can_setting(c.words), c.request);
    }
}

TEST(CanSetting, RefusesWhatIsNoSetting)
{
    struct Case {
        std::vector<std::string> words;
        const char *reason;
    };
    const Case cases[] = {
        {{}, "set-can needs a setting"},
        {{"bitrate"}, "\"bitrate\" is not KEY=VALUE"},
        {{"bitrate=500000", "bitrate=250000"}, "\"bitrate\" is given twice"},
        {{"bitrate=500000", "speed=1"}, "unknown CAN setting \"speed\""},
        {{"bitrate=fast"}, "bitrate=\"fast\" is not a bit rate"},
        {{"bitrate="}, "bitrate=\"\" is not a bit rate"},
        {{"bitrate=0"}, "bitrate=0 is no bit rate"},
        {{"bitrate=-5"}, "is not a bit rate"},
        {{"bitrate=5000M"}, "is not a bit rate"},  // beyond 32 bits
        {{"bitrate=500000", "dbitrate=2G"}, "dbitrate=\"2G\" is not a bit rate"},
        {{"bitrate=500000", "sample-point=high"}, "is not a sample point: a fraction below 1 (0.875)"},
        // ip's forms only: a bare 1 is no 1 %, a bare 87.5 no percentage.
        {{"sample-point=1"}, "sample-point=\"1\" is not a sample point"},
        {{"sample-point=87.5"}, "sample-point=\"87.5\" is not a sample point"},
        {{"sample-point=100%"}, "is not a sample point"},
        {{"sample-point=1.0"}, "is not a sample point"},
        {{"bitrate=500000", "dsample-point=0"}, "dsample-point=\"0\" is not a sample point"},
        {{"bitrate=500000", "sample-point=0.8755"}, "is not a sample point"},  // finer than 1/1000
        {{"bitrate=500000", "restart-ms=soon"}, "restart-ms=\"soon\" is not a number of milliseconds"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        expect_usage_error([&] { parse_can_setting(c.words); }, c.reason);
    }
}

// Every key left out keeps the value in force.
TEST(CanSetting, KeysLeftOutKeepTheSettingsInForce)
{
    const CanSettings fd{500000, 800, 2000000, 750, 100};
    struct Case {
        std::vector<std::string> words;
        std::optional<CanSettings> in_force;
        CanSettings sent;
    };
    const Case cases[] = {
        {{"restart-ms=0"}, fd, {500000, 800, 2000000, 750, 0}},
        {{"bitrate=1M"}, fd, {1000000, 800, 2000000, 750, 100}},
        {{"sample-point=0.875"}, fd, {500000, 875, 2000000, 750, 100}},
        {{"dbitrate=4M"}, fd, {500000, 800, 4000000, 750, 100}},
        {{"dsample-point=70%"}, fd, {500000, 800, 2000000, 700, 100}},
        {{"dbitrate=0"}, fd, {500000, 800, 0, 0, 100}},
        {{"dbitrate=2M"}, CanSettings{500000, 875, 0, 0, 0}, {500000, 875, 2000000, 0, 0}},
        {{"bitrate=250k"}, std::nullopt, {250000, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(settings_to_send(parse_can_setting(c.words), c.in_force), c.sent);
    }
}

TEST(CanSetting, RefusesAMergeThatNamesNoRateOrNoDataPhase)
{
    const CanSettings classic{500000, 875, 0, 0, 0};
    expect_usage_error([] { settings_to_send(parse_can_setting({"sample-point=0.8"}), std::nullopt); },
                       "no bit rate in force: give bitrate=N");
    expect_usage_error([&] { settings_to_send(parse_can_setting({"dsample-point=0.8"}), classic); },
                       "dsample-point needs a data phase");
    expect_usage_error(
        [&] { settings_to_send(parse_can_setting({"dbitrate=0", "dsample-point=0.8"}), classic); },
        "dbitrate=0 turns it off");
}

// What set-can warns of: only what was asked and runs otherwise.
TEST(CanSetting, SaysWhereTheControllerRunsOtherThanAsked)
{
    const struct {
        std::vector<std::string> words;
        CanSettings in_force;
        std::string difference;
    } cases[] = {
        {{"bitrate=920000", "sample-point=0.600"}, {888888, 555, 0, 0, 0},
         "bit rate 888.888 kbit/s (asked 920 kbit/s), sample point 55.5 % (asked 60 %)"},
        {{"sample-point=0.999"}, {1000000, 875, 0, 0, 0}, "sample point 87.5 % (asked 99.9 %)"},
        {{"bitrate=500k"}, {500000, 875, 0, 0, 0}, ""},
        // A sample point not asked for is the controller's to choose.
        {{"bitrate=500k"}, {500000, 800, 0, 0, 0}, ""},
        {{"dbitrate=2M", "dsample-point=0.7"}, {500000, 875, 2000000, 750, 0},
         "data sample point 75 % (asked 70 %)"},
        {{"dbitrate=0"}, {500000, 875, 0, 0, 0}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(can_run_difference(parse_can_setting(c.words), c.in_force), c.difference);
    }
}
