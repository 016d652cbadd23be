// The CAN calls against the demo set: settings and bus states as configured,
// a change read back and kept across a restart, the bus's majority deciding
// who stays on it, and every refusal.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "library_fixture.h"

namespace {

constexpr uint16_t kSwitch = 0, kGateway = 1, kConverter = 2;
// Gateway 1 "CAN 1" and converter 4 "CAN 1" are the healthy classic bus;
// gateway 2 and 3 and converter 5 the FD bus, the converter's data phase out of step.
constexpr uint16_t kGatewayCan = 1, kGatewayFd1 = 2, kGatewayFd2 = 3, kConverterFd = 5;

// Builds a complete record with struct_size already set. The values are positional, so the
// parameters must stay in the order of the struct's fields. A data bitrate of 0 stands for a
// classic bus without a data phase.
Ttw_can_settings settings_record(uint32_t bitrate, uint16_t sample_point, uint32_t data_bitrate,
                                 uint16_t data_sample_point, uint32_t restart_ms)
{
    return {sizeof(Ttw_can_settings), bitrate, sample_point, data_bitrate, data_sample_point, restart_ms};
}

// A failed call is recorded but does not stop the test, as gtest's ASSERT macros cannot be used in
// a function that returns a value; the caller then gets whatever the record holds.
Ttw_can_settings read_settings(uint16_t device, uint16_t interface_)
{
    Ttw_can_settings settings{};
    // Has to be set before the call, because the library checks the size the caller states and
    // refuses a record that is too small.
    settings.struct_size = sizeof settings;
    EXPECT_EQ(tw_get_can_settings(device, interface_, &settings), TW_STATUS_SUCCESS);
    return settings;
}

// Works like read_settings, including the size set beforehand and the non-fatal check.
Ttw_can_bus_state read_state(uint16_t device, uint16_t interface_)
{
    Ttw_can_bus_state state{};
    state.struct_size = sizeof state;
    EXPECT_EQ(tw_get_can_bus_state(device, interface_, &state), TW_STATUS_SUCCESS);
    return state;
}

// Compares the five settings one by one and leaves struct_size out, since it describes the record
// and not the bus. A new setting has to be added here or the tests will not notice it.
bool same(const Ttw_can_settings &a, const Ttw_can_settings &b)
{
    return a.bitrate == b.bitrate && a.sample_point == b.sample_point && a.data_bitrate == b.data_bitrate &&
           a.data_sample_point == b.data_sample_point && a.restart_ms == b.restart_ms;
}

// Waits, polling, until the interface is in `state`; its last reading.
Ttw_can_bus_state wait_for_state(uint16_t device, uint16_t interface_, Ttw_can_state state)
{
    // The steady clock keeps the five-second limit unaffected by changes to the system time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Ttw_can_bus_state now = read_state(device, interface_);
    // Running out of time is not reported here: the last reading is returned as it is, so callers
    // must check its state themselves.
    while (now.state != state && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = read_state(device, interface_);
    }
    return now;
}

} // namespace

using CanCallsTest = LibraryTest;

TEST_F(CanCallsTest, DemoBusesOneHealthyOneWithAMemberOutOfStep)
{
    EXPECT_TRUE(same(read_settings(kGateway, kGatewayCan), settings_record(500000, 875, 0, 0, 0)));
    EXPECT_TRUE(same(read_settings(kGateway, kGatewayFd1), settings_record(500000, 875, 2000000, 750, 0)));
    // The bitrate matches the gateway's two FD ports, but the data bitrate is 5000000 against
    // their 2000000. That leaves the converter alone against two.
    EXPECT_TRUE(same(read_settings(kConverter, kConverterFd), settings_record(500000, 875, 5000000, 750, 0)));

    // The elements of the braced list must share one type, so the bare 4 is cast to uint16_t; as
    // an int it would make a different pair and the loop would not compile.
    for (const auto &[device, interface_] : {std::pair{kGateway, kGatewayCan}, std::pair{kConverter, uint16_t(4)},
                                             std::pair{kGateway, kGatewayFd1}, std::pair{kGateway, kGatewayFd2}}) {
        const Ttw_can_bus_state state = read_state(device, interface_);
        EXPECT_EQ(state.state, TW_CAN_STATE_ERROR_ACTIVE) << device << "/" << interface_;
        EXPECT_EQ(state.tx_errors, 0);
        EXPECT_EQ(state.rx_errors, 0);
    }
    // Polled because a port that is out of step may pass through error-passive before it goes off.
    const Ttw_can_bus_state off = wait_for_state(kConverter, kConverterFd, TW_CAN_STATE_BUS_OFF);
    EXPECT_EQ(off.state, TW_CAN_STATE_BUS_OFF);
    // CAN takes a node off the bus once its transmit error count exceeds 255, so the field must
    // hold more than eight bits.
    EXPECT_GT(off.tx_errors, 255);
}

TEST_F(CanCallsTest, SettingsRoundTripAndOutliveARestart)
{
    // Sample points of 0 come back as the controller's choice for the rate.
    Ttw_can_settings wanted = settings_record(1000000, 0, 5000000, 0, 100);
    ASSERT_EQ(tw_set_can_settings(kGateway, kGatewayFd1, &wanted), TW_STATUS_SUCCESS);
    // What the zeros turn into: both sample points read back as 750, while the rates and the
    // restart time stay as requested.
    const Ttw_can_settings in_force = settings_record(1000000, 750, 5000000, 750, 100);
    EXPECT_TRUE(same(read_settings(kGateway, kGatewayFd1), in_force));

    // The sample point is given explicitly here and must come back unchanged, so the same record
    // serves as request and expectation.
    Ttw_can_settings classic = settings_record(125000, 700, 0, 0, 0);
    ASSERT_EQ(tw_set_can_settings(kGateway, kGatewayCan, &classic), TW_STATUS_SUCCESS);

    service.restart();
    EXPECT_TRUE(same(read_settings(kGateway, kGatewayFd1), in_force));
    EXPECT_TRUE(same(read_settings(kGateway, kGatewayCan), classic));
}

// At first two ports run at 2000000 and the converter at 5000000. Moving kGatewayFd2 turns that
// into two against one the other way, which leaves kGatewayFd1 as the odd one out.
TEST_F(CanCallsTest, TheBusMajorityDecidesWhoStaysOn)
{
    // A second member moving to the converter's data rate makes it the bus's:
    // the converter's port comes back, the one left behind goes passive, then off.
    Ttw_can_settings faster = settings_record(500000, 0, 5000000, 0, 0);
    ASSERT_EQ(tw_set_can_settings(kGateway, kGatewayFd2, &faster), TW_STATUS_SUCCESS);
    EXPECT_EQ(read_state(kConverter, kConverterFd).state, TW_CAN_STATE_ERROR_ACTIVE);
    EXPECT_EQ(read_state(kGateway, kGatewayFd2).state, TW_CAN_STATE_ERROR_ACTIVE);
    // Error-passive is only a stage on the way to bus-off, so this reading has to follow the
    // change closely; a delay put before it could miss the stage.
    const Ttw_can_bus_state left = read_state(kGateway, kGatewayFd1);
    EXPECT_EQ(left.state, TW_CAN_STATE_ERROR_PASSIVE);
    // 128 is the count at which CAN makes a node error-passive.
    EXPECT_GE(left.tx_errors, 128);
    EXPECT_EQ(wait_for_state(kGateway, kGatewayFd1, TW_CAN_STATE_BUS_OFF).state, TW_CAN_STATE_BUS_OFF);

    // Back in step: error-active at once.
    ASSERT_EQ(tw_set_can_settings(kGateway, kGatewayFd1, &faster), TW_STATUS_SUCCESS);
    EXPECT_EQ(read_state(kGateway, kGatewayFd1).state, TW_CAN_STATE_ERROR_ACTIVE);
}

TEST_F(CanCallsTest, RefusalsChangeNothing)
{
    const Ttw_can_settings before = read_settings(kGateway, kGatewayCan);
    // Acceptable in itself and different from the 500000 in force, so the rows using it fail only
    // for their target or size, and a write that slipped through to kGatewayCan would show in the
    // final comparison.
    Ttw_can_settings ok = settings_record(250000, 0, 0, 0, 0);
    Ttw_can_settings small = ok;
    small.struct_size = sizeof small - 1;
    struct Case {
        const char *what;
        uint16_t device, interface_;
        Ttw_can_settings settings;
        Ttw_status expected;
    };
    // A zero bitrate is an invalid argument, unlike a zero sample point, which asks for the
    // controller's choice. A rate the interface cannot run, such as 2000000 on classic CAN, gets
    // the "not supported" status instead.
    const Case cases[] = {
        {"ethernet interface", kSwitch, 0, ok, TW_STATUS_INVALID_INTERFACE},
        {"lin interface", kGateway, 5, ok, TW_STATUS_INVALID_INTERFACE},
        {"unknown device", 99, 0, ok, TW_STATUS_UNKNOWN_DEVICE},
        {"unknown interface", kGateway, 99, ok, TW_STATUS_UNKNOWN_INTERFACE},
        {"fd rates on classic can", kGateway, kGatewayCan, settings_record(500000, 0, 2000000, 0, 0),
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"rate out of range", kGateway, kGatewayCan, settings_record(2000000, 0, 0, 0, 0),
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"no rate", kGateway, kGatewayCan, settings_record(0, 0, 0, 0, 0), TW_STATUS_INVALID_ARGUMENT},
        {"record too small", kGateway, kGatewayCan, small, TW_STATUS_INVALID_ARGUMENT},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tw_set_can_settings(c.device, c.interface_, &c.settings), c.expected) << c.what;
    // Kept out of the table because a row holds its record by value, so its address can never be
    // null.
    EXPECT_EQ(tw_set_can_settings(kGateway, kGatewayCan, nullptr), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(same(read_settings(kGateway, kGatewayCan), before));

    Ttw_can_settings settings{};
    settings.struct_size = sizeof settings;
    Ttw_can_bus_state state{};
    state.struct_size = sizeof state;
    EXPECT_EQ(tw_get_can_settings(kSwitch, 0, &settings), TW_STATUS_INVALID_INTERFACE);
    EXPECT_EQ(tw_get_can_bus_state(kSwitch, 0, &state), TW_STATUS_INVALID_INTERFACE);
    // Reuses the record with too small a size on a real CAN port, so the size is the only reason
    // to refuse it.
    state.struct_size = 4;
    EXPECT_EQ(tw_get_can_bus_state(kGateway, kGatewayCan, &state), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(tw_get_can_settings(kGateway, kGatewayCan, nullptr), TW_STATUS_INVALID_ARGUMENT);
}

// A record serves from its first version's size up: a caller built before a
// record grew, and one built after, which the library fills as far as it knows.
TEST_F(CanCallsTest, RecordsFromTheFirstVersionsSizeUpAreServed)
{
    struct Newer {
        Ttw_can_settings settings;
        uint32_t later_field;  // what a later version may add
    };
    const struct {
        const char *what;
        uint32_t size;
        Ttw_status expected;
    } cases[] = {
        {"one byte short of the first version", 23, TW_STATUS_INVALID_ARGUMENT},
        {"the first version", 24, TW_STATUS_SUCCESS},
        {"a newer, longer record", sizeof(Newer), TW_STATUS_SUCCESS},
    };
    for (const auto &c : cases) {
        Newer record{};
        record.settings.struct_size = c.size;
        record.later_field = 0x5A5A5A5A;
        EXPECT_EQ(tw_get_can_settings(kGateway, kGatewayCan, &record.settings), c.expected) << c.what;
        EXPECT_EQ(record.later_field, 0x5A5A5A5Au) << c.what << ": a field the library does not know is left alone";
        EXPECT_EQ(record.settings.bitrate != 0, c.expected == TW_STATUS_SUCCESS) << c.what;
        record.settings.struct_size = c.size;
        EXPECT_EQ(tw_set_can_settings(kGateway, kGatewayCan, &record.settings),
                  c.expected == TW_STATUS_SUCCESS ? TW_STATUS_SUCCESS : TW_STATUS_INVALID_ARGUMENT)
            << c.what;
    }
    Ttw_can_bus_state state{};
    state.struct_size = 12;
    EXPECT_EQ(tw_get_can_bus_state(kGateway, kGatewayCan, &state), TW_STATUS_SUCCESS);
    state.struct_size = 11;
    EXPECT_EQ(tw_get_can_bus_state(kGateway, kGatewayCan, &state), TW_STATUS_INVALID_ARGUMENT);
}
