// The snapshot's codec: items in the documented order, a round trip through
// chunk Replies and frames, and refusal of bytes that do not hold a snapshot.
#include <gtest/gtest.h>

#include "protocol/frame.h"
#include "protocol/snapshot.h"

using namespace protocol;

namespace {

// A bench of `devices` with two interfaces each, where device 1's count fails.
Reply answer(const Request &request)
{
    Reply reply;
    reply.op = request.op;
    switch (request.op) {
    case Operation::scan_for_devices: reply.value16 = 3; break;
    case Operation::get_num_interfaces:
        reply.value16 = 2;
        if (request.device == 1) {
            reply.status = TW_STATUS_OPERATION_FAILED;
            reply.reason = "count unreadable";
        }
        break;
    case Operation::get_device_name:
    case Operation::get_interface_name:
    case Operation::get_firmware_version:
        reply.text = std::string(40, 'n') + std::to_string(request.device) + "/" + std::to_string(request.interface_);
        break;
    default: reply.value64 = request.device; break;
    }
    return reply;
}

TEST(Snapshot, ItemsInOrderAndARoundTripThroughFrames)
{
    const std::vector<SnapshotItem> items = collect_snapshot(answer);
    // scan; 3 devices x 6 device reads; 2 devices with a count x 2 interfaces x 3 reads
    ASSERT_EQ(items.size(), 1u + 3 * 6 + 2 * 2 * 3);
    EXPECT_EQ(items[0].request.op, Operation::scan_for_devices);
    EXPECT_EQ(items[1].request.op, Operation::get_device_name);
    EXPECT_EQ(items[6].request.op, Operation::get_num_interfaces);
    EXPECT_EQ(items[7].request.op, Operation::get_interface_name);
    EXPECT_EQ(items[9].request.op, Operation::get_eth_interface_mode);
    EXPECT_EQ(items[9].request.interface_, 0);
    EXPECT_EQ(items[13].request.op, Operation::get_device_name);
    EXPECT_EQ(items[13].request.device, 1);
    EXPECT_EQ(items[18].reply.reason, "count unreadable");
    EXPECT_EQ(items[19].request.device, 2) << "no interfaces of the device whose count failed";

    // Many times over, so it needs several chunks; through real frames.
    std::vector<SnapshotItem> many;
    for (int n = 0; n < 40; ++n)
        many.insert(many.end(), items.begin(), items.end());
    const std::vector<uint8_t> bytes = encode_snapshot(many);
    const std::vector<Reply> replies = snapshot_replies(bytes);
    ASSERT_GT(replies.size(), 2u);
    std::vector<uint8_t> received;
    for (size_t n = 0; n < replies.size(); ++n) {
        const std::vector<uint8_t> frame = encode_framed(replies[n]);
        const FrameScan scan = scan_frame(frame);
        ASSERT_EQ(scan.status, FrameStatus::complete) << "chunk " << n << " does not fit a frame";
        const auto decoded = decode_message(scan.payload);
        ASSERT_TRUE(decoded);
        const Reply &reply = std::get<Reply>(*decoded);
        EXPECT_EQ(reply.more, n + 1 < replies.size());
        received.insert(received.end(), reply.chunk.begin(), reply.chunk.end());
    }
    EXPECT_EQ(received, bytes);
    const auto decoded = decode_snapshot(received);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), many.size());
    EXPECT_EQ((*decoded)[18].reply.reason, "count unreadable");
    EXPECT_EQ(encode_snapshot(*decoded), bytes) << "each reply as it was sent";
    EXPECT_EQ(snapshot_replies({}).size(), 1u) << "an empty answer is still one reply";
}

TEST(Snapshot, RefusesBytesThatHoldNoSnapshot)
{
    std::vector<uint8_t> bytes = encode_snapshot(collect_snapshot(answer));
    ASSERT_TRUE(decode_snapshot(bytes));
    EXPECT_FALSE(decode_snapshot(std::span(bytes).first(bytes.size() - 1))) << "cut short";
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0);
    EXPECT_FALSE(decode_snapshot(trailing)) << "trailing byte";
    std::vector<uint8_t> other = bytes;
    other[4] = static_cast<uint8_t>(Operation::get_serial_number);  // the first item's request, not its reply
    EXPECT_FALSE(decode_snapshot(other)) << "a reply to another operation";
    EXPECT_FALSE(decode_snapshot(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF})) << "a count with no items";
}

} // namespace
