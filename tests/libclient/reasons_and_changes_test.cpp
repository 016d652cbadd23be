// Beside the 17: the reason a refusal carries, and change events pushed to a
// subscriber, against a real service.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "library_fixture.h"

namespace {

constexpr uint16_t kSwitch = 0;   // demo set: "Pellion T1 Switch 4": 4 x T1, T1S, BASE-T
constexpr uint16_t kGateway = 1;  // T1 then CAN and LIN only
constexpr uint16_t kT1S = 4;

// Reads the reason kept for the calling thread, so it has to run on the thread of the refused call
// and before another library call replaces the reason. Reading does not clear it.
std::string last_reason()
{
    char reason[1025];
    EXPECT_EQ(tw_get_last_refusal_reason(reason, sizeof reason), TW_STATUS_SUCCESS);
    return reason;
}

// The changes that arrive within `wait_ms` of each other, the first within 2 s.
std::vector<Ttw_change> changes_arriving(uint32_t wait_ms = 300)
{
    std::vector<Ttw_change> changes;
    // The later waits count from the last change, not from the start. Whatever status ends the
    // loop, a timeout or a lost connection, the changes so far are returned, so callers have to
    // look for the ones they expect.
    for (uint32_t timeout = 2000;; timeout = wait_ms) {
        Ttw_change change{};
        change.struct_size = sizeof change;
        if (tw_read_change(&change, timeout) != TW_STATUS_SUCCESS)
            return changes;
        changes.push_back(change);
    }
}

bool has_change(const std::vector<Ttw_change> &changes, Ttw_change_kind kind, uint64_t serial, uint16_t interface_)
{
    for (const Ttw_change &change : changes)
        if (change.kind == kind && change.serial == serial && change.interface_ == interface_)
            return true;
    return false;
}

// Changes name a device by serial number while calls take its index, so the tests translate before
// comparing. A failed query is recorded as a test failure.
uint64_t serial_of(uint16_t device)
{
    uint64_t serial = 0;
    EXPECT_EQ(tw_get_serial_number(device, &serial), TW_STATUS_SUCCESS);
    return serial;
}

} // namespace

using ReasonsTest = LibraryTest;

TEST_F(ReasonsTest, ARefusalSaysWhyInWords)
{
    struct Case {
        const char *what;
        uint16_t device, interface_, mode;
        Ttw_status status;
        const char *reason;
    };
    const Case cases[] = {
        {"100 Mbit/s on 10BASE-T1S", kSwitch, kT1S, TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_LEADER,
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "this interface runs at 10 Mbit/s only"},
        {"10 Mbit/s on T1", kSwitch, 0, TW_ETH_LINK_MODE_10MBIT | TW_ETH_LINK_MODE_LEADER,
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "this interface runs at 100 or 1000 Mbit/s"},
        {"a CAN interface", kGateway, 1, TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_LEADER,
         TW_STATUS_INVALID_INTERFACE, "only Ethernet interfaces have link modes"},
        {"fixed without a role", kSwitch, 0, TW_ETH_LINK_MODE_100MBIT, TW_STATUS_INVALID_COMBINATION,
         "a fixed mode needs exactly one speed and one role"},
        {"auto-negotiation on the 100BASE-T1 port without it", kSwitch, 3,
         TW_ETH_LINK_MODE_ANEG | TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER |
             TW_ETH_LINK_MODE_FOLLOWER,
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE,
         "this 100BASE-T1 port has no auto-negotiation: choose one role, e.g. fixed 100 leader"},
        {"a bit without a name", kSwitch, 0, 0x0008 | TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_LEADER,
         TW_STATUS_INVALID_ARGUMENT, "bits 0x0008 of the mode word have no meaning"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tw_set_eth_interface_mode(c.device, c.interface_, c.mode), c.status) << c.what;
        EXPECT_EQ(last_reason(), c.reason) << c.what;
    }

    // Only the most recent call counts: a success, a refusal without a reason
    // and a refusal by the library itself all leave it empty.
    ASSERT_EQ(tw_set_eth_interface_mode(kSwitch, kT1S, TW_ETH_LINK_MODE_100MBIT), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
    uint16_t count = 0;
    ASSERT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    EXPECT_EQ(last_reason(), "");
    ASSERT_EQ(tw_set_eth_interface_mode(kSwitch, kT1S, TW_ETH_LINK_MODE_100MBIT), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
    EXPECT_EQ(tw_get_serial_number(0, nullptr), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(last_reason(), "");
    ASSERT_EQ(tw_set_eth_interface_mode(kSwitch, kT1S, TW_ETH_LINK_MODE_100MBIT), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
    char name[64];
    EXPECT_EQ(tw_get_device_name(99, name, sizeof name), TW_STATUS_UNKNOWN_DEVICE);
    EXPECT_EQ(last_reason(), "");
}

// CAN settings the rule refuses say why too, and change nothing.
TEST_F(ReasonsTest, ACanRefusalSaysWhyInWords)
{
    constexpr uint16_t kClassic = 1, kFd = 2;  // of the gateway
    struct Case {
        const char *what;
        uint16_t interface_;
        Ttw_can_settings settings;
        Ttw_status status;
        const char *reason;
    };
    constexpr uint32_t size = sizeof(Ttw_can_settings);
    const Case cases[] = {
        {"33 bit/s", kClassic, {size, 33, 0, 0, 0, 0}, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE,
         "the bit rate must be 5 kbit/s to 1 Mbit/s"},
        {"a sample point of 100 %", kClassic, {size, 500000, 1000, 0, 0, 0}, TW_STATUS_INVALID_ARGUMENT,
         "a sample point must be below 100 %"},
        {"a data rate on classic CAN", kClassic, {size, 500000, 0, 2000000, 0, 0},
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "classic CAN has no data phase"},
        {"a data rate below the nominal one", kFd, {size, 500000, 0, 250000, 0, 0}, TW_STATUS_INVALID_COMBINATION,
         "the data bit rate must be at least the bit rate"},
        {"an Ethernet interface", 0, {size, 500000, 0, 0, 0, 0}, TW_STATUS_INVALID_INTERFACE,
         "only CAN interfaces have CAN settings"},
    };
    for (const Case &c : cases) {
        Ttw_can_settings before{};
        before.struct_size = size;
        const Ttw_status read = tw_get_can_settings(kGateway, c.interface_, &before);
        EXPECT_EQ(tw_set_can_settings(kGateway, c.interface_, &c.settings), c.status) << c.what;
        EXPECT_EQ(last_reason(), c.reason) << c.what;
        Ttw_can_settings after{};
        after.struct_size = size;
        EXPECT_EQ(tw_get_can_settings(kGateway, c.interface_, &after), read) << c.what;
        EXPECT_EQ(after.bitrate, before.bitrate) << c.what;
    }
}

TEST_F(ReasonsTest, TheReasonBelongsToTheCallingThreadAndFitsItsBuffer)
{
    ASSERT_EQ(tw_set_eth_interface_mode(kSwitch, kT1S, TW_ETH_LINK_MODE_100MBIT), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
    std::string other_thread = "unset";
    // Joining before the comparison makes the thread's write visible here without a lock, and
    // "unset" would show through if the lambda had stored nothing.
    std::thread([&] { other_thread = last_reason(); }).join();
    EXPECT_EQ(other_thread, "");

    // The reason is 37 characters, 38 bytes with its terminator, and cannot fit into 8. The x's
    // are there to prove that the library writes an empty string in this case instead of leaving
    // the buffer as it was or cutting the text short.
    char small[8] = "xxxxxxx";
    EXPECT_EQ(tw_get_last_refusal_reason(small, sizeof small), TW_STATUS_BUFFER_TOO_SMALL);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(tw_get_last_refusal_reason(nullptr, 8), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(last_reason(), "this interface runs at 10 Mbit/s only") << "reading it leaves it";
}

using ChangesTest = LibraryTest;

TEST_F(ChangesTest, EveryKindOfChangeReachesTheSubscriber)
{
    int fd = -1;
    ASSERT_EQ(tw_subscribe_changes(&fd), TW_STATUS_SUCCESS);
    EXPECT_GE(fd, 0);
    Ttw_change change{};
    change.struct_size = sizeof change;
    EXPECT_EQ(tw_read_change(&change, 0), TW_STATUS_TIMED_OUT) << "nothing has changed";

    const uint64_t switch_serial = serial_of(kSwitch);
    ASSERT_EQ(tw_set_device_name(kSwitch, "Renamed switch"), TW_STATUS_SUCCESS);
    EXPECT_TRUE(has_change(changes_arriving(), TW_CHANGE_DEVICE_NAME, switch_serial, TW_NO_INTERFACE));

    ASSERT_EQ(tw_set_interface_name(kSwitch, 2, "Uplink"), TW_STATUS_SUCCESS);
    EXPECT_TRUE(has_change(changes_arriving(), TW_CHANGE_INTERFACE_NAME, switch_serial, 2));

    // Port 0 is cabled to a partner: a fixed mode it cannot match takes the link down.
    ASSERT_EQ(tw_set_eth_interface_mode(kSwitch, 0, TW_ETH_LINK_MODE_1000MBIT | TW_ETH_LINK_MODE_LEADER |
                                                         TW_ETH_LINK_MODE_DUPLEX_FULL),
              TW_STATUS_SUCCESS);
    // One call causes two changes, so the list is fetched once and searched twice: reading
    // consumes the changes, and a second fetch would not see them again.
    const std::vector<Ttw_change> mode_changes = changes_arriving();
    EXPECT_TRUE(has_change(mode_changes, TW_CHANGE_CONFIGURED_MODE, switch_serial, 0));
    EXPECT_TRUE(has_change(mode_changes, TW_CHANGE_LINK, switch_serial, 0));

    // A refused change is no change. (The demo's converter has a CAN port out
    // of step with its bus, which keeps going bus-off and back: its changes
    // come all along.)
    ASSERT_NE(tw_set_eth_interface_mode(kSwitch, kT1S, TW_ETH_LINK_MODE_100MBIT), TW_STATUS_SUCCESS);
    // Stops after 20 reads, because the converter's changes may not leave the 300 ms pause that
    // would end the loop earlier. The serial number tells them apart from a change of the switch.
    for (int read = 0; read < 20 && tw_read_change(&change, 300) == TW_STATUS_SUCCESS; ++read)
        EXPECT_NE(change.serial, switch_serial) << "kind " << int(change.kind);

    change.struct_size = sizeof change - 1;
    EXPECT_EQ(tw_read_change(&change, 0), TW_STATUS_INVALID_ARGUMENT);
}

// A controller left behind by its bus turns error-passive at once and goes
// bus-off a second later by itself: both are pushed, the second unasked.
TEST_F(ChangesTest, ACanControllerGoingBusOffByItselfIsPushed)
{
    constexpr uint16_t kGatewayFd1 = 2, kGatewayFd2 = 3;
    const uint64_t gateway = serial_of(kGateway);
    ASSERT_EQ(tw_subscribe_changes(nullptr), TW_STATUS_SUCCESS);
    const Ttw_can_settings faster{sizeof(Ttw_can_settings), 500000, 0, 5000000, 0, 0};
    // Only kGatewayFd2 is given new settings, yet both interfaces have to report a change, because
    // the state of a bus member depends on the settings of the others.
    ASSERT_EQ(tw_set_can_settings(kGateway, kGatewayFd2, &faster), TW_STATUS_SUCCESS);
    // The 200 ms gap has to stay well under the second that passes before bus-off; with a longer
    // one this call could swallow the change that the read below waits for.
    const std::vector<Ttw_change> at_once = changes_arriving(200);
    EXPECT_TRUE(has_change(at_once, TW_CHANGE_CAN, gateway, kGatewayFd2));
    EXPECT_TRUE(has_change(at_once, TW_CHANGE_CAN, gateway, kGatewayFd1));

    Ttw_change later{};
    later.struct_size = sizeof later;
    ASSERT_EQ(tw_read_change(&later, 3000), TW_STATUS_SUCCESS);
    EXPECT_EQ(later.kind, TW_CHANGE_CAN);
    EXPECT_EQ(later.interface_, kGatewayFd1);
    Ttw_can_bus_state state{};
    state.struct_size = sizeof state;
    ASSERT_EQ(tw_get_can_bus_state(kGateway, kGatewayFd1, &state), TW_STATUS_SUCCESS);
    EXPECT_EQ(state.state, TW_CAN_STATE_BUS_OFF);
}

// Runs its own service instead of using LibraryTest, because the device list has to start empty;
// init and shutdown are therefore called by hand.
TEST(Changes, DevicesComingAndGoingAndTheServiceLeaving)
{
    const std::string device = "[[device]]\nname = \"Bench\"\nserial = 101\nfirmware_version = \"1.0\"\n"
                               "firmware_ean = 4260123450014\nhardware_ean = 4260123450021\n";
    ServiceFixture service("# nothing yet\n");
    service.start();
    ASSERT_EQ(tw_client_init(), TW_STATUS_SUCCESS);
    Ttw_change change{};
    change.struct_size = sizeof change;
    EXPECT_EQ(tw_read_change(&change, 0), TW_STATUS_NOT_CONNECTED) << "no subscription yet";
    ASSERT_EQ(tw_subscribe_changes(nullptr), TW_STATUS_SUCCESS);

    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before SIGHUP makes the service read it.
    std::ofstream(service.config_path(), std::ios::trunc) << device;
    ASSERT_EQ(::kill(service.pid(), SIGHUP), 0);
    EXPECT_TRUE(has_change(changes_arriving(), TW_CHANGE_DEVICE_APPEARED, 101, TW_NO_INTERFACE));
    std::ofstream(service.config_path(), std::ios::trunc) << "# gone again\n";
    ASSERT_EQ(::kill(service.pid(), SIGHUP), 0);
    EXPECT_TRUE(has_change(changes_arriving(), TW_CHANGE_DEVICE_VANISHED, 101, TW_NO_INTERFACE));

    // Losing the service is reported once as a read error. That ends the subscription, so the next
    // read finds no connection, and after the shutdown even subscribing is refused as a usage
    // error.
    service.stop();
    EXPECT_EQ(tw_read_change(&change, 2000), TW_STATUS_SOCKET_READ_ERROR);
    EXPECT_EQ(tw_read_change(&change, 0), TW_STATUS_NOT_CONNECTED) << "the subscription ended with it";
    tw_client_shutdown();
    EXPECT_EQ(tw_subscribe_changes(nullptr), TW_STATUS_INVALID_USAGE);
}
