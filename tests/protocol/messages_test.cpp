#include <gtest/gtest.h>

#include <vector>

#include "protocol/messages.h"

using namespace protocol;

namespace {

// The initialiser is positional, so its order has to follow the fields of Request; swapping two of
// the uint16_t values would still compile. Leave fields the operation does not send at their
// defaults, since they cannot survive a round trip.
Request request(Operation op, uint16_t device = 0, uint16_t interface_ = 0, uint16_t mode = 0, std::string text = {})
{
    return Request{op, device, interface_, mode, std::move(text), {}};
}

// Sets only what every reply has. The caller fills in the one result field that belongs to the
// operation, or a reason when the status is a failure.
Reply reply(Operation op, Ttw_status status)
{
    Reply r;
    r.op = op;
    r.status = status;
    return r;
}

} // namespace

TEST(Messages, EveryMessageSurvivesARoundTrip)
{
    Reply name = reply(Operation::get_device_name, TW_STATUS_SUCCESS);
    name.text = "Pellion \xC3\xA9";
    Reply serial = reply(Operation::get_serial_number, TW_STATUS_SUCCESS);
    serial.value64 = 0x0123456789ABCDEFull;
    Reply count = reply(Operation::scan_for_devices, TW_STATUS_SUCCESS);
    count.value16 = 3;
    Reply status = reply(Operation::get_interface_status, TW_STATUS_SUCCESS);
    status.interface_status = {0, 0, 1, 0, 0x86, 0x02, 0};
    Reply can_settings = reply(Operation::get_can_settings, TW_STATUS_SUCCESS);
    can_settings.can_settings = {500000, 875, 2000000, 750, 100};
    Reply can_state = reply(Operation::get_can_bus_state, TW_STATUS_SUCCESS);
    can_state.can_bus_state = {TW_CAN_STATE_BUS_OFF, 256, 3};
    Request set_can = request(Operation::set_can_settings, 1, 2);
    set_can.can = {250000, 0, 0, 0, 0xFFFFFFFF};
    Reply diagnostics_up = reply(Operation::get_eth_diagnostics, TW_STATUS_SUCCESS);
    diagnostics_up.eth_diagnostics = {SignalQuality{6, 7}, std::nullopt, 3u};
    Reply diagnostics_down = reply(Operation::get_eth_diagnostics, TW_STATUS_SUCCESS);
    diagnostics_down.eth_diagnostics = {std::nullopt, LinkDownReason{0, 1}, std::nullopt};
    Reply cable_done = reply(Operation::get_cable_test_result, TW_STATUS_SUCCESS);
    cable_done.cable_test = {CableTestState::done,
                             {{0, CableTestResult::ok, std::nullopt},
                              {1, CableTestResult::short_in_pair, 450u},
                              {2, CableTestResult::cross_short, 0u},
                              {3, CableTestResult::impedance_mismatch, 0xFFFFFFFFu}}};
    Reply cable_running = reply(Operation::get_cable_test_result, TW_STATUS_SUCCESS);
    cable_running.cable_test.state = CableTestState::running;
    Reply plca_on_segment = reply(Operation::get_plca_settings, TW_STATUS_SUCCESS);
    plca_on_segment.plca = {{true, 1, 8, 32, 0, 128}, true, std::vector<std::string>{"no coordinator", "x"}};
    Reply plca_alone = reply(Operation::get_plca_settings, TW_STATUS_SUCCESS);
    plca_alone.plca = {{false, 255, 255, 0, 255, 0}, false, std::nullopt};
    Reply plca_clean_segment = reply(Operation::get_plca_settings, TW_STATUS_SUCCESS);
    plca_clean_segment.plca = {{true, 0, 8, 32, 0, 128}, true, std::vector<std::string>{}};
    Request set_plca = request(Operation::set_plca_settings, 3, 4);
    set_plca.plca = {true, 300, 0, 32, 0, 0xFFFFFFFF};  // out of range, still carried whole
    Reply refused = reply(Operation::set_eth_interface_mode, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
    refused.reason = "10BASE-T1S runs at 10 Mbit/s only";

    const std::vector<Message> messages{
        Hello{7},
        HelloReply{TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE, 3, 2, {}},
        HelloReply{TW_STATUS_OPERATION_NOT_PERMITTED, 2, 1, "this service serves uid 0 only; you are uid 1000"},
        request(Operation::scan_for_devices),
        request(Operation::set_interface_name, 2, 5, 0, "Port A"),
        request(Operation::set_eth_interface_mode, 1, 0, 0x0486),
        request(Operation::set_device_name, 1, 0, 0, std::string(kMaxTextSize, 'x')),
        name, serial, count, status, can_settings, can_state, set_can,
        reply(Operation::set_can_settings, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE),
        reply(Operation::identify_device, TW_STATUS_SUCCESS),
        reply(Operation::get_device_name, TW_STATUS_UNKNOWN_DEVICE),
        refused,
        request(Operation::subscribe_changes),
        reply(Operation::subscribe_changes, TW_STATUS_SUCCESS),
        Event{TW_CHANGE_LINK, 2207140011, 3},
        Event{TW_CHANGE_DEVICE_VANISHED, 1001, TW_NO_INTERFACE},
        diagnostics_up, diagnostics_down, cable_done, cable_running, plca_on_segment, plca_alone,
        plca_clean_segment, set_plca,
        request(Operation::start_cable_test, 3, 1),
        reply(Operation::start_cable_test, TW_STATUS_SUCCESS),
    };
    for (const Message &message : messages) {
        const auto decoded = decode_message(encode_message(message));
        ASSERT_TRUE(decoded.has_value()) << message.index();
        EXPECT_EQ(*decoded, message);
    }
}

TEST(Messages, KnownBytesOnTheWire)
{
    EXPECT_EQ(encode_message(Hello{1}), (std::vector<uint8_t>{1, 'P', 'L', 'N', 'V', 1, 0}));
    // The operation takes a device and an interface, so no mode or text follows them. Device
    // 0x0102 goes out as 2, 1, low byte first.
    EXPECT_EQ(encode_message(request(Operation::get_interface_name, 0x0102, 3)),
              (std::vector<uint8_t>{3, 4, 0x02, 0x01, 3, 0}));
    // A failed reply carries no result, even for an operation that has one.
    EXPECT_EQ(encode_message(reply(Operation::get_serial_number, TW_STATUS_UNKNOWN_DEVICE)),
              (std::vector<uint8_t>{4, 8, 202, 0}));
    Request set_can = request(Operation::set_can_settings, 1, 2);
    set_can.can = {500000, 875, 2000000, 750, 100};
    // After device and interface come 16 bytes of settings in widths 4, 2, 4, 2, 4. For example
    // 500000 is 0x7A120, sent as 20 A1 07 00, and 875 is 0x36B, sent as 6B 03.
    EXPECT_EQ(encode_message(set_can), (std::vector<uint8_t>{3, 17, 1, 0, 2, 0, 0x20, 0xA1, 0x07, 0, 0x6B, 0x03,
                                                             0x80, 0x84, 0x1E, 0, 0xEE, 0x02, 100, 0, 0, 0}));
    Reply state = reply(Operation::get_can_bus_state, TW_STATUS_SUCCESS);
    state.can_bus_state = {TW_CAN_STATE_ERROR_PASSIVE, 0x0180, 2};
    // After the two status bytes the state takes one byte and each counter two: 0x0180 becomes 80
    // 01.
    EXPECT_EQ(encode_message(state), (std::vector<uint8_t>{4, 18, 0, 0, 3, 0x80, 0x01, 2, 0}));
    Reply refused = reply(Operation::identify_device, TW_STATUS_OPERATION_NOT_PERMITTED);
    refused.reason = "no";
    // A reason follows the status as a two-byte length and its text. With no reason even the
    // length is left out, as in the failed serial number reply above.
    EXPECT_EQ(encode_message(refused), (std::vector<uint8_t>{4, 14, 10, 0, 2, 0, 'n', 'o'}));
    // The serial number takes eight bytes and the interface two, so the event is always 12 bytes
    // long.
    EXPECT_EQ(encode_message(Event{TW_CHANGE_DEVICE_NAME, 0x0102, 7}),
              (std::vector<uint8_t>{5, 3, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 7, 0}));
}

// An operation code from a newer client reaches the service as that code with
// its body skipped, so it can be refused with a status and the connection kept.
TEST(Messages, UnknownOperationsDecodeForARefusal)
{
    const auto request = decode_message(std::vector<uint8_t>{3, 99, 1, 2, 3, 4, 5});
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(std::get<Request>(*request).op, static_cast<Operation>(99));

    // A failed reply needs no result layout, which is why it can be encoded and decoded for a code
    // this side does not know. A successful reply to the same code is refused, because its result
    // could not be parsed.
    const Reply refusal = reply(static_cast<Operation>(99), TW_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(encode_message(refusal), (std::vector<uint8_t>{4, 99, 200, 0}));
    const auto decoded = decode_message(encode_message(refusal));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, Message(refusal));
}

TEST(Messages, MalformedPayloadsAreRefused)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> payload;
    };
    const std::vector<Case> cases{
        {"empty", {}},
        {"unknown kind", {9}},
        {"kind zero", {0}},
        {"wrong magic", {1, 'X', 'L', 'N', 'V', 1, 0}},
        {"hello cut short", {1, 'P', 'L', 'N', 'V', 1}},
        {"successful reply to an unknown operation", {4, 99, 0, 0}},
        {"operation zero", {3, 0}},
        {"a successful hello reply with a reason", {2, 0, 0, 2, 0, 1, 0, 1, 0, 'x'}},
        {"a refused hello reply with an empty reason", {2, 10, 0, 2, 0, 1, 0, 0, 0}},
        {"request field missing", {3, 4, 1, 0, 3}},
        {"trailing byte", {3, 1, 0}},
        {"text length past the end", {3, 6, 0, 0, 10, 0, 'a'}},
        {"text above the limit", [] {
             std::vector<uint8_t> p{3, 6, 0, 0, 0x01, 0x04};  // 1025 bytes claimed
             p.resize(p.size() + kMaxTextSize + 1, 'a');
             return p;
         }()},
        {"reply without status", {4, 1, 0}},
        {"successful reply without result", {4, 8, 0, 0, 1, 2, 3}},
        {"status record cut short", {4, 11, 0, 0, 1, 2, 3, 4, 5, 6}},
        {"can settings cut short", {3, 17, 1, 0, 2, 0, 0x20, 0xA1, 0x07, 0, 0x6B, 0x03}},
        {"bus state cut short", {4, 18, 0, 0, 3, 0x80}},
        {"failed reply with a result", {4, 8, 202, 0, 1}},
        {"reason past the end", {4, 8, 202, 0, 5, 0, 'a'}},
        {"reason and a trailing byte", {4, 8, 202, 0, 1, 0, 'a', 0}},
        {"empty reason (no reason is no bytes)", {4, 8, 202, 0, 0, 0}},
        {"event cut short", {5, 7, 1, 0, 0, 0, 0, 0, 0, 0, 3}},
        {"diagnostics with an unknown flag", {4, 20, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"SQI sent without its bit (found by fuzzing)",
         {4, 20, 0, 0, 0x00, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"link-down count sent without its bit", {4, 20, 0, 0, 0x03, 6, 0, 0, 0, 7, 0, 0, 0, 5, 0, 1, 0, 0, 0}},
        {"cable fault length sent without its flag", {4, 22, 0, 0, 2, 1, 0, 2, 0, 1, 0, 0, 0}},
        {"diagnostics cut short", {4, 20, 0, 0, 0x01, 6, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"cable test with five pairs", {4, 22, 0, 0, 2, 5}},
        {"cable test in an unknown state", {4, 22, 0, 0, 3, 0}},
        {"cable pair with an unknown result", {4, 22, 0, 0, 2, 1, 0, 6, 0, 0, 0, 0, 0}},
        {"cable pair with a length flag of 2", {4, 22, 0, 0, 2, 1, 0, 1, 2, 0, 0, 0, 0}},
        {"plca enabled byte of 2", {3, 24, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"plca problems without a segment", [] {
             std::vector<uint8_t> p{4, 23, 0, 0, 1, 1, 0, 0, 0, 8, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0};
             p.insert(p.end(), {1, 0, 1, 1, 0, 'x'});  // up, on no segment, one problem
             return p;
         }()},
        {"plca with seventeen problems", [] {
             std::vector<uint8_t> p{4, 23, 0, 0, 1, 1, 0, 0, 0, 8, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0};
             p.insert(p.end(), {1, 1, 17});
             for (int i = 0; i < 17; ++i)
                 p.insert(p.end(), {1, 0, 'x'});
             return p;
         }()},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decode_message(c.payload).has_value()) << c.what;
}

TEST(Messages, EveryOperationHasALayoutAndAName)
{
    for (uint8_t code = 1; code <= 24; ++code) {
        ASSERT_TRUE(layout_of(code).has_value()) << int(code);
        EXPECT_TRUE(operation_name(static_cast<Operation>(code)).starts_with("tw_"));
        EXPECT_EQ(operation_version(static_cast<Operation>(code)), code <= 15 ? 1 : code <= 19 ? 2 : 3) << int(code);
    }
    EXPECT_FALSE(layout_of(0).has_value());
    EXPECT_FALSE(layout_of(200).has_value());
}
