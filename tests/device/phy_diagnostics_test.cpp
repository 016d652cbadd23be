// The T1 diagnostics' records and words: SQI, link-down reasons, cable-test results.
#include <gtest/gtest.h>

#include <linux/ethtool.h>

#include "tidewell/phy_diagnostics.h"

TEST(SignalQuality, AbsentUnlessTheLinkIsUpWithAValidReading)
{
    using Reading = std::optional<SignalQuality>;
    const struct {
        const char *what;
        bool link_up;
        std::optional<uint32_t> value, max;
        Reading expected;
    } cases[] = {
        {"good reading", true, 6, 7, SignalQuality{6, 7}},
        {"0 is a reading, not absence", true, 0, 7, SignalQuality{0, 7}},
        {"top of the scale", true, 7, 7, SignalQuality{7, 7}},
        {"link down", false, 6, 7, std::nullopt},
        {"PHY without SQI", true, std::nullopt, std::nullopt, std::nullopt},
        {"value without maximum", true, 5, std::nullopt, std::nullopt},
        {"maximum without value", true, std::nullopt, 7, std::nullopt},
        {"maximum 0", true, 0, 0, std::nullopt},
        {"an error number sent as the value", true, static_cast<uint32_t>(-100), 7, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(signal_quality(c.link_up, c.value, c.max), c.expected) << c.what;
    EXPECT_EQ(signal_quality_text({6, 7}), "6/7");
}

TEST(LinkDownReason, WordsByTheKernelsNumbers)
{
    const struct {
        uint8_t state, substate;
        const char *reason;
        std::optional<std::string> detail;
    } cases[] = {
        {ETHTOOL_LINK_EXT_STATE_AUTONEG, 0, "autoneg", std::nullopt},
        {ETHTOOL_LINK_EXT_STATE_AUTONEG, ETHTOOL_LINK_EXT_SUBSTATE_AN_NO_PARTNER_DETECTED, "autoneg",
         "no-partner-detected"},
        {ETHTOOL_LINK_EXT_STATE_AUTONEG, ETHTOOL_LINK_EXT_SUBSTATE_AN_NO_HCD, "autoneg", "no-hcd"},
        {ETHTOOL_LINK_EXT_STATE_LINK_TRAINING_FAILURE, ETHTOOL_LINK_EXT_SUBSTATE_LT_REMOTE_FAULT,
         "link-training-failure", "remote-fault"},
        {ETHTOOL_LINK_EXT_STATE_LINK_LOGICAL_MISMATCH, ETHTOOL_LINK_EXT_SUBSTATE_LLM_RS_FEC_IS_NOT_LOCKED,
         "link-logical-mismatch", "rs-fec-is-not-locked"},
        {ETHTOOL_LINK_EXT_STATE_BAD_SIGNAL_INTEGRITY, ETHTOOL_LINK_EXT_SUBSTATE_BSI_SERDES_ALOS,
         "bad-signal-integrity", "serdes-alos"},
        {ETHTOOL_LINK_EXT_STATE_NO_CABLE, 0, "no-cable", std::nullopt},
        {ETHTOOL_LINK_EXT_STATE_CABLE_ISSUE, ETHTOOL_LINK_EXT_SUBSTATE_CI_CABLE_TEST_FAILURE, "cable-issue",
         "cable-test-failure"},
        {ETHTOOL_LINK_EXT_STATE_EEPROM_ISSUE, 0, "eeprom-issue", std::nullopt},
        {ETHTOOL_LINK_EXT_STATE_CALIBRATION_FAILURE, 0, "calibration-failure", std::nullopt},
        {ETHTOOL_LINK_EXT_STATE_POWER_BUDGET_EXCEEDED, 0, "power-budget-exceeded", std::nullopt},
        {ETHTOOL_LINK_EXT_STATE_OVERHEAT, 0, "overheat", std::nullopt},
        {ETHTOOL_LINK_EXT_STATE_MODULE, ETHTOOL_LINK_EXT_SUBSTATE_MODULE_CMIS_NOT_READY, "module", "cmis-not-ready"},
        // Numbers a newer kernel may send keep their number.
        {ETHTOOL_LINK_EXT_STATE_NO_CABLE, 1, "no-cable", "unknown-1"},
        {ETHTOOL_LINK_EXT_STATE_CABLE_ISSUE, 3, "cable-issue", "unknown-3"},
        {200, 4, "unknown-200", "unknown-4"},
    };
    for (const auto &c : cases) {
        const LinkDownReason reason{c.state, c.substate};
        EXPECT_EQ(link_down_reason_word(c.state), c.reason) << int(c.state);
        EXPECT_EQ(link_down_detail_word(reason), c.detail) << int(c.state) << "/" << int(c.substate);
        if (c.state <= ETHTOOL_LINK_EXT_STATE_MODULE)
            EXPECT_EQ(link_down_state_of_word(c.reason), c.state) << c.reason;
    }
    EXPECT_EQ(link_down_state_of_word("unknown-200"), std::nullopt);
    EXPECT_EQ(link_down_state_of_word("No-Cable"), std::nullopt);
}

TEST(LinkDownReason, AbsentWhileUpOrWithoutAState)
{
    EXPECT_EQ(link_down_reason(false, ETHTOOL_LINK_EXT_STATE_NO_CABLE, std::nullopt),
              (LinkDownReason{ETHTOOL_LINK_EXT_STATE_NO_CABLE, 0}));
    EXPECT_EQ(link_down_reason(false, ETHTOOL_LINK_EXT_STATE_AUTONEG, 2),
              (LinkDownReason{ETHTOOL_LINK_EXT_STATE_AUTONEG, 2}));
    EXPECT_EQ(link_down_reason(true, ETHTOOL_LINK_EXT_STATE_NO_CABLE, std::nullopt), std::nullopt);
    EXPECT_EQ(link_down_reason(false, std::nullopt, 2), std::nullopt);
}

TEST(CableTest, ResultWordsBothWays)
{
    const struct {
        CableTestResult result;
        const char *word;
    } cases[] = {
        {CableTestResult::ok, "ok"},
        {CableTestResult::open, "open"},
        {CableTestResult::short_in_pair, "short"},
        {CableTestResult::cross_short, "cross-short"},
        {CableTestResult::impedance_mismatch, "impedance-mismatch"},
        {CableTestResult::unknown, "unknown"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cable_test_result_word(c.result), c.word);
        EXPECT_EQ(cable_test_result_of_word(c.word), c.result) << c.word;
    }
    EXPECT_EQ(cable_test_result_word(static_cast<CableTestResult>(77)), "unknown");
    EXPECT_EQ(cable_test_result_of_word("Open"), std::nullopt);
    EXPECT_EQ(cable_test_result_of_word(""), std::nullopt);
}

TEST(CableTest, PairNamesAndDistances)
{
    EXPECT_EQ(cable_pair_name(0), "A");
    EXPECT_EQ(cable_pair_name(3), "D");
    EXPECT_EQ(cable_pair_name(4), "pair-4");
    const struct {
        uint32_t cm;
        const char *text;
    } lengths[] = {{0, "0 m"}, {300, "3 m"}, {50, "0.5 m"}, {1234, "12.34 m"}, {1205, "12.05 m"}, {1210, "12.1 m"},
                   {4'294'967'295u, "42949672.95 m"}};
    for (const auto &c : lengths)
        EXPECT_EQ(fault_length_text(c.cm), c.text) << c.cm;
}
