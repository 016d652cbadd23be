// The T1 diagnostics, cable-test and PLCA calls against the demo set's zone
// controller: SQI while up and none while down, the injected short found by
// the cable test with the link down while it runs, the segment's PLCA status
// and check following its members, refusals that change nothing, PLCA kept
// across a restart, and a protocol-2 service never asked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "library_fixture.h"

namespace {

// The demo's zone controller: a trunk with SQI 6, a trunk with a short at
// 4.5 m, then a T1S coordinator and two followers on one segment.
constexpr uint16_t kZone = 3, kTrunk = 0, kFaulted = 1, kCoordinator = 2, kNode1 = 3, kNode2 = 4;
constexpr uint16_t kGateway = 1, kGatewayCan = 1;

Ttw_eth_diagnostics diagnostics(uint16_t device, uint16_t interface_)
{
    Ttw_eth_diagnostics record{};
    record.struct_size = sizeof record;
    EXPECT_EQ(tw_get_eth_diagnostics(device, interface_, &record), TW_STATUS_SUCCESS);
    return record;
}

Ttw_plca_settings plca(uint16_t interface_)
{
    Ttw_plca_settings record{};
    record.struct_size = sizeof record;
    EXPECT_EQ(tw_get_plca_settings(kZone, interface_, &record), TW_STATUS_SUCCESS);
    return record;
}

Ttw_eth_link_state link_state(uint16_t device, uint16_t interface_)
{
    Ttw_interface_status status{};
    EXPECT_EQ(tw_get_interface_status(device, interface_, &status), TW_STATUS_SUCCESS);
    return status.phy_interface.eth.link_state;
}

Ttw_cable_test_result wait_for_cable_test(uint16_t device, uint16_t interface_)
{
    Ttw_cable_test_result result{};
    result.struct_size = sizeof result;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        EXPECT_EQ(tw_get_cable_test_result(device, interface_, &result), TW_STATUS_SUCCESS);
        if (result.state == TW_CABLE_TEST_DONE)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < give_up);
    return result;
}

std::string refusal()
{
    char reason[256] = {};
    tw_get_last_refusal_reason(reason, sizeof reason);
    return reason;
}

} // namespace

using T1CallsTest = LibraryTest;

TEST_F(T1CallsTest, SqiWhileUpAndAReasonWhileDown)
{
    const Ttw_eth_diagnostics trunk = diagnostics(kZone, kTrunk);
    EXPECT_EQ(trunk.sqi_valid, 1);
    EXPECT_EQ(trunk.sqi, 6u);
    EXPECT_EQ(trunk.sqi_max, 7u);
    EXPECT_EQ(trunk.link_down_valid, 0);

    // Kernel numbers: 5 is a cable issue, 4 no cable.
    const Ttw_eth_diagnostics faulted = diagnostics(kZone, kFaulted);
    EXPECT_EQ(faulted.sqi_valid, 0) << "no SQI on a link that is down";
    EXPECT_EQ(faulted.link_down_valid, 1);
    EXPECT_EQ(faulted.link_down_state, 5);
    const Ttw_eth_diagnostics uncabled = diagnostics(0, 3);  // the switch's fourth port
    EXPECT_EQ(uncabled.link_down_valid, 1);
    EXPECT_EQ(uncabled.link_down_state, 4);

    Ttw_eth_diagnostics record{};
    record.struct_size = sizeof record;
    EXPECT_EQ(tw_get_eth_diagnostics(kGateway, kGatewayCan, &record), TW_STATUS_INVALID_INTERFACE);
    record.struct_size = sizeof record - 1;
    EXPECT_EQ(tw_get_eth_diagnostics(kZone, kTrunk, &record), TW_STATUS_INVALID_ARGUMENT);
}

TEST_F(T1CallsTest, TheCableTestFindsTheFaultAndHoldsTheLinkDownMeanwhile)
{
    Ttw_cable_test_result none{};
    none.struct_size = sizeof none;
    ASSERT_EQ(tw_get_cable_test_result(kZone, kTrunk, &none), TW_STATUS_SUCCESS);
    EXPECT_EQ(none.state, TW_CABLE_TEST_NONE);

    ASSERT_EQ(link_state(kZone, kTrunk), TW_ETH_LINK_STATE_UP);
    ASSERT_EQ(tw_start_cable_test(kZone, kTrunk), TW_STATUS_SUCCESS);
    EXPECT_EQ(link_state(kZone, kTrunk), TW_ETH_LINK_STATE_DOWN);
    EXPECT_EQ(diagnostics(kZone, kTrunk).sqi_valid, 0);
    EXPECT_EQ(tw_start_cable_test(kZone, kTrunk), TW_STATUS_OPERATION_FAILED) << "one test per port at a time";
    EXPECT_EQ(refusal(), "a cable test is running on this interface");
    const Ttw_cable_test_result good = wait_for_cable_test(kZone, kTrunk);
    ASSERT_EQ(good.state, TW_CABLE_TEST_DONE);
    ASSERT_EQ(good.pair_count, 1);
    EXPECT_EQ(good.pairs[0].result, TW_CABLE_PAIR_OK);
    EXPECT_EQ(good.pairs[0].fault_length_valid, 0);
    EXPECT_EQ(link_state(kZone, kTrunk), TW_ETH_LINK_STATE_UP) << "the link comes back";

    ASSERT_EQ(tw_start_cable_test(kZone, kFaulted), TW_STATUS_SUCCESS);
    const Ttw_cable_test_result bad = wait_for_cable_test(kZone, kFaulted);
    ASSERT_EQ(bad.pair_count, 1);
    EXPECT_EQ(bad.pairs[0].result, TW_CABLE_PAIR_SHORT);
    EXPECT_EQ(bad.pairs[0].fault_length_valid, 1);
    EXPECT_EQ(bad.pairs[0].fault_length_cm, 450u);

    EXPECT_EQ(tw_start_cable_test(kGateway, kGatewayCan), TW_STATUS_INVALID_INTERFACE);
}

TEST_F(T1CallsTest, TheSegmentFollowsItsMembersAndRefusalsChangeNothing)
{
    for (const uint16_t member : {kCoordinator, kNode1, kNode2}) {
        const Ttw_plca_settings now = plca(member);
        EXPECT_EQ(now.status_up, 1) << member;
        EXPECT_EQ(now.on_segment, 1);
        EXPECT_STREQ(now.segment_problems, "");
    }
    EXPECT_EQ(plca(kNode1).node_id, 1u);

    // The coordinator off: every follower goes down and the check says why.
    Ttw_plca_settings off = plca(kCoordinator);
    off.enabled = 0;
    ASSERT_EQ(tw_set_plca_settings(kZone, kCoordinator, &off), TW_STATUS_SUCCESS);
    EXPECT_EQ(plca(kNode1).status_up, 0);
    EXPECT_STREQ(plca(kNode2).segment_problems, "no coordinator\n");

    // Node 2 on node 1's id, the coordinator back.
    Ttw_plca_settings twice = plca(kNode2);
    twice.node_id = 1;
    ASSERT_EQ(tw_set_plca_settings(kZone, kNode2, &twice), TW_STATUS_SUCCESS);
    off.enabled = 1;
    ASSERT_EQ(tw_set_plca_settings(kZone, kCoordinator, &off), TW_STATUS_SUCCESS);
    EXPECT_EQ(plca(kNode1).status_up, 1);
    EXPECT_STREQ(plca(kCoordinator).segment_problems, "node id 1 used twice: T1S Node 1, T1S Node 2\n");

    struct Case {
        const char *what;
        uint16_t interface_;
        uint32_t node_id, node_count;
        Ttw_status status;
        const char *reason;
    };
    const Case cases[] = {
        {"node id past 255", kNode1, 256, 8, TW_STATUS_INVALID_ARGUMENT, "node id must be 0 to 255, not 256"},
        {"node count 0", kNode1, 1, 0, TW_STATUS_INVALID_ARGUMENT, "node count must be 1 to 255, not 0"},
        {"no PLCA on a T1 port", kTrunk, 1, 8, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE,
         "PLCA is a 10BASE-T1S setting"},
    };
    const Ttw_plca_settings before = plca(kNode1);
    for (const Case &c : cases) {
        Ttw_plca_settings wanted = before;
        wanted.node_id = c.node_id;
        wanted.node_count = c.node_count;
        EXPECT_EQ(tw_set_plca_settings(kZone, c.interface_, &wanted), c.status) << c.what;
        EXPECT_EQ(refusal(), c.reason) << c.what;
    }
    const Ttw_plca_settings after = plca(kNode1);
    EXPECT_EQ(after.node_id, before.node_id);
    EXPECT_EQ(after.node_count, before.node_count);
    Ttw_plca_settings none{};
    none.struct_size = sizeof none;
    EXPECT_EQ(tw_get_plca_settings(kZone, kTrunk, &none), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
}

TEST_F(T1CallsTest, PlcaSettingsOutliveARestart)
{
    Ttw_plca_settings wanted = plca(kNode2);
    wanted.node_id = 3;
    wanted.to_timer = 40;
    wanted.burst_count = 2;
    wanted.burst_timer = 200;
    ASSERT_EQ(tw_set_plca_settings(kZone, kNode2, &wanted), TW_STATUS_SUCCESS);
    service.restart();
    const Ttw_plca_settings kept = plca(kNode2);
    EXPECT_EQ(kept.enabled, 1);
    EXPECT_EQ(kept.node_id, 3u);
    EXPECT_EQ(kept.node_count, 4u);
    EXPECT_EQ(kept.to_timer, 40u);
    EXPECT_EQ(kept.burst_count, 2u);
    EXPECT_EQ(kept.burst_timer, 200u);
}

// A service serving protocol 2 knows none of these: the library answers them
// itself, and the calls it does send still work.
TEST(T1CallsOldService, NotImplementedFromAProtocol2Service)
{
    ServiceFixture service({}, {"--serve-protocol", "2"});
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    Ttw_eth_diagnostics d{};
    d.struct_size = sizeof d;
    Ttw_cable_test_result r{};
    r.struct_size = sizeof r;
    Ttw_plca_settings p{};
    p.struct_size = sizeof p;
    EXPECT_EQ(tw_get_eth_diagnostics(kZone, kTrunk, &d), TW_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(tw_start_cable_test(kZone, kTrunk), TW_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(tw_get_cable_test_result(kZone, kTrunk, &r), TW_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(tw_get_plca_settings(kZone, kNode1, &p), TW_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(tw_set_plca_settings(kZone, kNode1, &p), TW_STATUS_NOT_IMPLEMENTED);
    uint16_t count = 0;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    EXPECT_EQ(count, 4);
    tw_client_shutdown();
}
