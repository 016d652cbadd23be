// The set-can words: parsed to the settings the library receives, or refused
// with a usage error before anything is sent.
#include <gtest/gtest.h>

#include "can_setting.h"
#include "cli_error.h"

// Feeds each word list to parse_can_setting and compares the whole settings value plus the restart
// flag. The settings run bit rate, sample point, data bit rate, data sample point, restart delay;
// a key left out leaves its field 0. Sample points are kept in thousandths, so 0.875 and 87.5%
// both give 875.
TEST(CanSetting, ParsesRatesSamplePointsAndRestart)
{
    struct Case {
        std::vector<std::string> words;
        CanSettings settings;
        // restart-ms=0 and no restart-ms both leave the delay at 0, so only this flag tells a
        // delay that was asked for from none.
        bool restart_given;
    };
    const Case cases[] = {
        {{"bitrate=500000"}, {500000, 0, 0, 0, 0}, false},
        {{"bitrate=500k", "sample-point=0.875"}, {500000, 875, 0, 0, 0}, false},
        {{"dbitrate=2M", "bitrate=1M", "dsample-point=0.75"}, {1000000, 0, 2000000, 750, 0}, false},
        {{"bitrate=125k", "restart-ms=0"}, {125000, 0, 0, 0, 0}, true},
        {{"bitrate=20000", "restart-ms=100", "sample-point=0.7"}, {20000, 700, 0, 0, 100}, true},
        {{"bitrate=500000", "sample-point=87.5%"}, {500000, 875, 0, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const CanSettingRequest request = parse_can_setting(c.words);
        EXPECT_EQ(request.settings, c.settings);
        EXPECT_EQ(request.restart_given, c.restart_given);
    }
}

// A row passes only if a CliError with the usage exit code is thrown and its text contains the
// row's reason. An exception of another type would get past the catch and end the test as failed.
TEST(CanSetting, RefusesWhatIsNoSetting)
{
    struct Case {
        std::vector<std::string> words;
        const char *reason;
    };
    // The ends of the range are refused too: neither 0 nor 100% is a sample point. 5000M would be
    // 5000000000, above the 32-bit maximum of 4294967295.
    const Case cases[] = {
        {{"sample-point=0.875"}, "set-can needs bitrate=N"},
        {{"bitrate"}, "\"bitrate\" is not KEY=VALUE"},
        {{"bitrate=500000", "bitrate=250000"}, "\"bitrate\" is given twice"},
        {{"bitrate=500000", "speed=1"}, "unknown CAN setting \"speed\""},
        {{"bitrate=fast"}, "bitrate=\"fast\" is not a bit rate"},
        {{"bitrate="}, "bitrate=\"\" is not a bit rate"},
        {{"bitrate=-5"}, "is not a bit rate"},
        {{"bitrate=5000M"}, "is not a bit rate"},  // beyond 32 bits
        {{"bitrate=500000", "dbitrate=2G"}, "dbitrate=\"2G\" is not a bit rate"},
        {{"bitrate=500000", "sample-point=high"}, "is not a sample point: e.g. 0.875"},
        {{"bitrate=500000", "sample-point=100%"}, "is not a sample point"},
        {{"bitrate=500000", "dsample-point=0"}, "dsample-point=\"0\" is not a sample point"},
        {{"bitrate=500000", "sample-point=0.8755"}, "is not a sample point"},  // finer than 1/1000
        {{"bitrate=500000", "restart-ms=soon"}, "restart-ms=\"soon\" is not a number of milliseconds"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        try {
            parse_can_setting(c.words);
            ADD_FAILURE() << "accepted";
        } catch (const CliError &error) {
            EXPECT_EQ(error.code(), ExitCode::Usage);
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}
