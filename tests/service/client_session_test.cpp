// The conversation with one client, fed bytes directly.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/client_session.h"
#include "config/config_parser.h"
#include "config/demo_config.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "devices/simulated_backend.h"

using namespace protocol;

namespace {

// Gives each test its own devices, session and pair of byte buffers, so nothing carries over
// between tests. The backend is declared ahead of the session because members are built in
// declaration order and the session is handed the backend's address.
class SessionTest : public ::testing::Test {
protected:
    // The 2 is the oldest client version this session accepts: it comes back as min_client_version
    // in the hello reply, and Hello{1} is refused.
    SessionTest()
        : backend(parse_config(demo_config_text(), "demo").devices),
          session({&backend}, 2, "test client")
    {
    }

    // Appends the message to whatever is still unread in `input`, so a partial frame left by an
    // earlier call would come first. The 16 is the frame limit for one call, well above what these
    // tests queue.
    ClientSession::Outcome feed(const Message &message)
    {
        const auto bytes = encode_framed(message);
        input.insert(input.end(), bytes.begin(), bytes.end());
        return session.process(input, output, 16);
    }

    // Every message in `output`, consumed.
    std::vector<Message> replies()
    {
        std::vector<Message> messages;
        for (;;) {
            // Stops at the first frame that is not complete, which also ends the loop on an empty
            // buffer; bytes that form no whole frame stay in `output`.
            const FrameScan scan = scan_frame(output);
            if (scan.status != FrameStatus::complete)
                break;
            messages.push_back(decode_message(scan.payload).value());
            // frame_size has to cover the length prefix as well as the payload: a two-byte payload
            // takes six bytes, and erasing fewer would leave the next scan in the middle of a
            // frame.
            output.erase(output.begin(), output.begin() + static_cast<long>(scan.frame_size));
        }
        return messages;
    }

    SimulatedBackend backend;
    ClientSession session;
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
};

} // namespace

TEST_F(SessionTest, HelloThenRequestsInOrder)
{
    EXPECT_EQ(feed(Hello{2}), ClientSession::Outcome::open);
    Request first;
    first.op = Operation::scan_for_devices;
    Request second;
    second.op = Operation::get_serial_number;
    second.device = 99;
    // Two requests and half of a third in one read.
    for (const Request &r : {first, second}) {
        const auto bytes = encode_framed(r);
        input.insert(input.end(), bytes.begin(), bytes.end());
    }
    const auto third = encode_framed(first);
    input.insert(input.end(), third.begin(), third.begin() + 3);
    EXPECT_EQ(session.process(input, output, 16), ClientSession::Outcome::open);
    EXPECT_EQ(input.size(), 3u) << "the partial frame waits";

    const auto messages = replies();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(std::get<HelloReply>(messages[0]).status, TW_STATUS_SUCCESS);
    EXPECT_EQ(std::get<HelloReply>(messages[0]).min_client_version, 2);
    EXPECT_EQ(std::get<Reply>(messages[1]).value16, 4);
    EXPECT_EQ(std::get<Reply>(messages[2]).status, TW_STATUS_UNKNOWN_DEVICE);
}

TEST_F(SessionTest, OlderClientIsRefusedAndClosed)
{
    // Version 1 is below the minimum of 2. The outcome is close_after_send because the client must
    // still receive the reply that tells it why.
    EXPECT_EQ(feed(Hello{1}), ClientSession::Outcome::close_after_send);
    const auto messages = replies();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::get<HelloReply>(messages[0]).status, TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE);
}

TEST_F(SessionTest, BrokenConversationsAreClosed)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    const auto request_bytes = encode_framed(Request{});
    // The sessions below accept version 1 and up, so this hello is good by itself and only its
    // repetition can close the conversation.
    const auto hello_bytes = encode_framed(Hello{2});
    std::vector<uint8_t> hello_twice = hello_bytes;
    hello_twice.insert(hello_twice.end(), hello_bytes.begin(), hello_bytes.end());
    // The length prefix is four bytes, lowest first: {2, 0, 0, 0} announces the two payload bytes
    // after it, and {0, 0, 1, 0} announces 65536. The oversized case has no payload at all, so it
    // must be refused on the length alone instead of waiting for more input.
    const Case cases[] = {
        {"request before hello", request_bytes},
        {"hello twice", hello_twice},
        {"zero length", {0, 0, 0, 0}},
        {"oversized length", {0, 0, 1, 0}},
        {"undecodable payload", {2, 0, 0, 0, 3, 0}},
        {"a reply sent to the service", encode_framed(Reply{})},
    };
    for (const Case &c : cases) {
        // A new session for each case, since a closed one would make the next case pass for the
        // wrong reason.
        ClientSession fresh({&backend}, 1, "test client");
        std::vector<uint8_t> in = c.bytes, out;
        EXPECT_EQ(fresh.process(in, out, 16), ClientSession::Outcome::close_after_send) << c.what;
    }
}

// A newer client's operation is refused with a status; the connection stays.
TEST_F(SessionTest, UnknownOperationIsAnsweredNotImplemented)
{
    feed(Hello{2});
    replies();
    // The prefix announces five payload bytes. The 250 among them is the operation, which comes
    // back in the reply; the 1, 2, 3 after it stand for arguments this service cannot interpret.
    input.insert(input.end(), {5, 0, 0, 0, 3, 250, 1, 2, 3});
    EXPECT_EQ(session.process(input, output, 16), ClientSession::Outcome::open);
    Request scan;
    // A normal request straight after the unknown one shows that the whole unknown frame was
    // consumed and the stream is still aligned.
    EXPECT_EQ(feed(scan), ClientSession::Outcome::open);
    const auto messages = replies();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<Reply>(messages[0]).op, static_cast<Operation>(250));
    EXPECT_EQ(std::get<Reply>(messages[0]).status, TW_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(std::get<Reply>(messages[1]).status, TW_STATUS_SUCCESS);
}

TEST_F(SessionTest, AtMostTheGivenNumberOfFramesPerTurn)
{
    feed(Hello{2});
    replies();
    Request scan;
    for (int i = 0; i < 5; ++i) {
        const auto bytes = encode_framed(scan);
        input.insert(input.end(), bytes.begin(), bytes.end());
    }
    // Of five queued frames this turn may take two, which leaves three for the next call.
    session.process(input, output, 2);
    EXPECT_EQ(replies().size(), 2u);
    // has_frame tells the caller that work is left although no new bytes will arrive; a caller
    // that only waited for the socket would leave these requests unanswered.
    EXPECT_TRUE(ClientSession::has_frame(input));
    session.process(input, output, 16);
    EXPECT_EQ(replies().size(), 3u);
    EXPECT_FALSE(ClientSession::has_frame(input));
}

// Sends a refused set, a set that is carried out and a read in one go. The first is answered at
// once, the second waits for its write, and the third must not overtake the second.
TEST_F(SessionTest, ACarriedOutSetHoldsItsReplyAndWhatFollowsUntilAnswered)
{
    feed(Hello{2});
    replies();
    Request refused;
    refused.op = Operation::set_device_name;
    refused.device = 99;
    refused.text = "Nowhere";
    Request rename = refused;
    rename.device = 0;
    rename.text = "Renamed";
    Request read;
    read.op = Operation::get_device_name;
    for (const Request &r : {refused, rename, read}) {
        const auto bytes = encode_framed(r);
        input.insert(input.end(), bytes.begin(), bytes.end());
    }
    session.process(input, output, 16);
    // The refusal is answered at once and hands nothing to the write path.
    auto messages = replies();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::get<Reply>(messages[0]).status, TW_STATUS_UNKNOWN_DEVICE);
    // The change is taken out of the session for the write path, together with the undo that leads
    // back to the earlier value.
    const auto change = session.take_change();
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->change.name, "Renamed");
    EXPECT_EQ(change->undo.name, parse_config(demo_config_text(), "demo").devices[0].name);
    // Taking the change does not end the wait; only answer_write does.
    EXPECT_TRUE(session.waiting_for_write());

    // Nothing more is handled while the set waits.
    session.process(input, output, 16);
    EXPECT_TRUE(replies().empty());
    // The read is still in `input`, untouched, so replies keep the order of the requests.
    EXPECT_TRUE(ClientSession::has_frame(input));

    // Puts the held reply into `output` with the status of the write. It has to come before the
    // next process call, which would otherwise handle nothing, as just shown.
    session.answer_write(TW_STATUS_OPERATION_FAILED, output);
    session.process(input, output, 16);
    messages = replies();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<Reply>(messages[0]).op, Operation::set_device_name);
    EXPECT_EQ(std::get<Reply>(messages[0]).status, TW_STATUS_OPERATION_FAILED);
    // The read that was held back is handled now, and its reply follows that of the set.
    EXPECT_EQ(std::get<Reply>(messages[1]).status, TW_STATUS_SUCCESS);
    EXPECT_FALSE(session.waiting_for_write());
}

// A version-1 client gets exactly version 1: no reason after a failed
// status, no subscription. A version-2 client gets both.
TEST_F(SessionTest, ReasonsAndSubscriptionsOnlyFromVersionTwo)
{
    Request refused_set;
    refused_set.op = Operation::set_eth_interface_mode;
    refused_set.interface_ = 4;  // the switch's 10BASE-T1S bus
    refused_set.mode = TW_ETH_LINK_MODE_100MBIT;
    Request subscribe;
    subscribe.op = Operation::subscribe_changes;
    const auto framed = [](const Message &message) { return encode_framed(message); };

    for (const uint16_t version : {1, 2}) {
        // A minimum of 1 lets both versions in, so the differences below come from the version in
        // the hello and not from a refusal.
        ClientSession client({&backend}, 1, "test client");
        std::vector<uint8_t> in, out;
        // Each element is wrapped in Message because a braced list in a range-for needs one common
        // type.
        for (const Message &message : {Message{Hello{version}}, Message{refused_set}, Message{subscribe}}) {
            const auto bytes = framed(message);
            in.insert(in.end(), bytes.begin(), bytes.end());
        }
        // The refused set is answered at once and holds nothing back, so one call handles all
        // three messages.
        ASSERT_EQ(client.process(in, out, 16), ClientSession::Outcome::open);
        // replies() reads the fixture's `output`, so this client's bytes are moved there. The
        // previous round has emptied it.
        std::swap(output, out);
        const auto messages = replies();
        ASSERT_EQ(messages.size(), 3u);
        const Reply &set_reply = std::get<Reply>(messages[1]);
        EXPECT_EQ(set_reply.status, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
        EXPECT_EQ(set_reply.reason, version == 1 ? "" : "this interface runs at 10 Mbit/s only");
        EXPECT_EQ(std::get<Reply>(messages[2]).status, version == 1 ? TW_STATUS_NOT_IMPLEMENTED : TW_STATUS_SUCCESS);
        EXPECT_EQ(client.subscribed(), version == 2);
    }
}

// Answering as a protocol-1 service: the hello says 1, a refusal carries no
// reason (version 1 has none), and an operation newer than version 1 is what
// such a service cannot read: it closes the connection.
TEST_F(SessionTest, AServiceOfAnOlderVersionAnswersAsItWould)
{
    session.serve_as_version(1);
    EXPECT_EQ(feed(Hello{2}), ClientSession::Outcome::open);
    Request unknown;
    unknown.op = Operation::get_serial_number;
    unknown.device = 99;
    EXPECT_EQ(feed(unknown), ClientSession::Outcome::open);
    Request can;
    can.op = Operation::get_can_settings;
    EXPECT_EQ(feed(can), ClientSession::Outcome::close_after_send);

    const auto messages = replies();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<HelloReply>(messages[0]).service_version, 1);
    EXPECT_EQ(std::get<Reply>(messages[1]).status, TW_STATUS_UNKNOWN_DEVICE);
    EXPECT_EQ(std::get<Reply>(messages[1]).reason, "");
}

// Operations 16 to 19 came with version 2: a client that said version 1 is
// answered as a version-1 service would, and nothing is carried out.
TEST_F(SessionTest, AVersionOneClientIsServedOnlyVersionOneOperations)
{
    Request set_can;
    set_can.op = Operation::set_can_settings;
    set_can.device = 1;  // the gateway's classic CAN port
    set_can.interface_ = 1;
    set_can.can.bitrate = 250000;
    Request get_can = set_can;
    get_can.op = Operation::get_can_settings;
    Request bus_state = set_can;
    bus_state.op = Operation::get_can_bus_state;
    Request subscribe;
    subscribe.op = Operation::subscribe_changes;

    ClientSession old_client({&backend}, 1, "version-1 client");
    std::vector<uint8_t> in;
    for (const Message &message : {Message{Hello{1}}, Message{Request{}}, Message{set_can}, Message{get_can},
                                   Message{bus_state}, Message{subscribe}}) {
        const auto bytes = encode_framed(message);
        in.insert(in.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(old_client.process(in, output, 16), ClientSession::Outcome::open);
    EXPECT_FALSE(old_client.take_change().has_value()) << "the set was carried out";
    EXPECT_FALSE(old_client.subscribed());
    const auto messages = replies();
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(std::get<Reply>(messages[1]).status, TW_STATUS_SUCCESS);
    for (size_t i = 2; i < messages.size(); ++i)
        EXPECT_EQ(std::get<Reply>(messages[i]).status, TW_STATUS_NOT_IMPLEMENTED) << "reply " << i;
    CanSettings kept{};
    ASSERT_EQ(backend.can_settings(1, 1, kept), TW_STATUS_SUCCESS);
    EXPECT_EQ(kept.bitrate, 500000u);
}
