// Links of the demo set through the real library: cabled pairs up, the pair
// with two forced leaders down, and a mode change at one end seen at both.
#include <gtest/gtest.h>

#include "scoped_library.h"
#include "service_fixture.h"

namespace {

constexpr uint16_t kSwitch = 0, kGateway = 1, kConverter = 2;

struct Link {
    Ttw_eth_link_state state;
    uint16_t mode;
    bool operator==(const Link &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Link &link)
{
    return out << (link.state == TW_ETH_LINK_STATE_UP ? "up " : "down ") << std::hex << "0x" << link.mode;
}

Link link_of(uint16_t device, uint16_t interface_)
{
    Ttw_interface_status status{};
    EXPECT_EQ(tw_get_interface_status(device, interface_, &status), TW_STATUS_SUCCESS);
    return {status.phy_interface.eth.link_state, status.phy_interface.eth.link_mode};
}

constexpr Link down{TW_ETH_LINK_STATE_DOWN, 0};
constexpr Link up(uint16_t mode) { return {TW_ETH_LINK_STATE_UP, mode}; }

class DemoLinks : public ::testing::Test {
protected:
    void SetUp() override { service.start(); }
    ServiceFixture service;  // the demo set
};

TEST_F(DemoLinks, CabledPairsResolveAndTheRoleConflictStaysDown)
{
    ScopedLibrary library;
    struct Row {
        const char *what;
        uint16_t device, interface_;
        Link expected;
    };
    const Row rows[] = {
        // Free against free at 1000M: the lower serial number (the switch) leads.
        {"switch port 1 to gateway", kSwitch, 0, up(0x0684)},
        {"gateway to switch port 1", kGateway, 0, up(0x0584)},
        {"switch port 2 to converter A", kSwitch, 1, up(0x0684)},
        {"converter A to switch port 2", kConverter, 0, up(0x0584)},
        // Both ends forced leader.
        {"switch port 3, role conflict", kSwitch, 2, down},
        {"converter B, role conflict", kConverter, 1, down},
        {"switch port 4, no cable", kSwitch, 3, down},
        // 10BASE-T1S has no roles.
        {"switch T1S bus", kSwitch, 4, up(0x0481)},
        {"converter T1S bus", kConverter, 2, up(0x0481)},
        // BASE-T against its simulated partner (serial 1 leads the tie).
        {"switch uplink to partner", kSwitch, 5, up(0x0584)},
        {"converter service port, no cable", kConverter, 3, down},
    };
    for (const Row &row : rows)
        EXPECT_EQ(link_of(row.device, row.interface_), row.expected) << row.what;
}

TEST_F(DemoLinks, ChangingOneEndChangesBothAtOnce)
{
    ScopedLibrary library;
    struct Step {
        const char *what;
        uint16_t device, interface_, mode;
        Link switch_end, converter_end;
    };
    const Step steps[] = {
        {"converter B gives way: forced follower", kConverter, 1, 0x0586, up(0x0684), up(0x0584)},
        {"converter B fixed against negotiating switch", kConverter, 1, 0x0184, down, down},
        {"switch fixed leader too", kSwitch, 2, 0x0284, up(0x0284), up(0x0184)},
        {"switch fixed at 100M", kSwitch, 2, 0x0282, down, down},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(tw_set_eth_interface_mode(step.device, step.interface_, step.mode), TW_STATUS_SUCCESS);
        EXPECT_EQ(link_of(kSwitch, 2), step.switch_end);
        EXPECT_EQ(link_of(kConverter, 1), step.converter_end);
    }
    EXPECT_NE(service.log().find("link of interface 2 of device 2207140011: up"), std::string::npos)
        << service.log();
}

TEST_F(DemoLinks, IdentifyIsLogged)
{
    ScopedLibrary library;
    EXPECT_EQ(tw_identify_device(kGateway), TW_STATUS_SUCCESS);
    EXPECT_EQ(tw_identify_interface(kConverter, 3), TW_STATUS_SUCCESS);
    const std::string log = service.log();
    EXPECT_NE(log.find("device 2207140023 identifying for 3 s"), std::string::npos) << log;
    EXPECT_NE(log.find("interface 3 of device 2207140035 identifying for 3 s"), std::string::npos) << log;
}

}  // namespace
