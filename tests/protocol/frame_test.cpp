/*
 * Checks how bytes are cut into frames and how a socket path is chosen. The frame tests pass the
 * output of encode_frame, or a bare length header, to scan_frame and look at the status it
 * reports. The path tests hand in the environment values, the user id and the file lookup as
 * arguments, so they neither change the process environment nor need a socket to exist.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "protocol/frame.h"

using namespace protocol;

namespace {
// Builds only the length header, low byte first: 0x01020304 becomes 4, 3, 2, 1. Each cast keeps
// the lowest eight bits of the shifted value.
std::vector<uint8_t> header(uint32_t size)
{
    return {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
            static_cast<uint8_t>(size >> 24)};
}
} // namespace

TEST(Frame, RoundTripLeavesFollowingBytesAlone)
{
    const std::vector<uint8_t> payload{1, 2, 3};
    auto stream = encode_frame(payload);
    ASSERT_EQ(stream, (std::vector<uint8_t>{3, 0, 0, 0, 1, 2, 3}));
    stream.push_back(0xAA);  // the start of the next frame
    const FrameScan scan = scan_frame(stream);
    ASSERT_EQ(scan.status, FrameStatus::complete);
    // Four header bytes plus three payload bytes. A reader drops this many bytes from its buffer,
    // which leaves 0xAA as the start of the next frame.
    EXPECT_EQ(scan.frame_size, 7u);
    EXPECT_EQ(std::vector<uint8_t>(scan.payload.begin(), scan.payload.end()), payload);
}

TEST(Frame, EveryPrefixOfAFrameIsIncomplete)
{
    const auto stream = encode_frame(std::vector<uint8_t>{9, 8, 7, 6});
    // Sizes 0 to 3 cut the header itself; sizes 4 to 7 have a full header announcing four bytes
    // but too little payload. The full 8 bytes are left out because that frame is complete.
    for (size_t size = 0; size < stream.size(); ++size)
        EXPECT_EQ(scan_frame(std::span(stream).first(size)).status, FrameStatus::incomplete) << size;
}

TEST(Frame, LengthIsJudgedBeforeThePayloadArrives)
{
    EXPECT_EQ(scan_frame(header(0)).status, FrameStatus::empty);
    EXPECT_EQ(scan_frame(header(kMaxPayloadSize + 1)).status, FrameStatus::oversized);
    // The largest length also guards the size arithmetic: adding the 4 header bytes in 32 bits
    // would wrap to 3 and look like a tiny frame.
    EXPECT_EQ(scan_frame(header(0xFFFFFFFFu)).status, FrameStatus::oversized);
    EXPECT_EQ(scan_frame(header(kMaxPayloadSize)).status, FrameStatus::incomplete);
}

TEST(Frame, EncodingRefusesAnOversizedPayload)
{
    const std::vector<uint8_t> payload(kMaxPayloadSize + 1, 0);
    EXPECT_THROW(encode_frame(payload), std::length_error);
    // The limit itself is allowed, matching the scanner, so the encoder does not produce a frame
    // that the other end rejects as oversized.
    EXPECT_NO_THROW(encode_frame(std::span(payload).first(kMaxPayloadSize)));
}

#include "protocol/socket_path.h"

TEST(SocketPath, EnvironmentDecidesInOrder)
{
    EXPECT_EQ(default_socket_path("/run/x.sock", "/run/user/5", 5), "/run/x.sock");
    EXPECT_EQ(default_socket_path("", "/run/user/5", 5), "/run/user/5/pellion/service.sock");
    // With no runtime directory the path falls back to /tmp, where the user id in the folder name
    // keeps users apart.
    EXPECT_EQ(default_socket_path(nullptr, nullptr, 1000), "/tmp/pellion-1000/service.sock");
    EXPECT_EQ(default_socket_path(nullptr, "", 7), "/tmp/pellion-7/service.sock");
}

TEST(SocketPath, ClientsFallBackToTheSystemSocket)
{
    using protocol::client_socket_path;
    const std::string own = "/run/user/5/pellion/service.sock";
    const std::string system = protocol::kSystemSocketPath;
    const struct {
        const char *env;
        std::vector<std::string> sockets;  // the socket files that exist
        std::string expected;
    } cases[] = {
        {"/x.sock", {system}, "/x.sock"},  // an explicit socket wins, even a missing one
        {nullptr, {own, system}, own},
        {nullptr, {system}, system},
        {nullptr, {}, own},  // nothing runs: the failure names the per-user socket
    };
    for (const auto &c : cases) {
        // Stands in for the file system: a path exists when the case lists it.
        const auto exists = [&](const std::string &path) {
            return std::find(c.sockets.begin(), c.sockets.end(), path) != c.sockets.end();
        };
        EXPECT_EQ(client_socket_path(c.env, "/run/user/5", 5, exists), c.expected);
    }
    // The candidates come in the order they are tried, without looking at the disk. An explicit
    // path is the sole candidate, so such a client never drifts to the system socket.
    EXPECT_EQ(protocol::client_socket_candidates(nullptr, "/run/user/5", 5), (std::vector<std::string>{own, system}));
    EXPECT_EQ(protocol::client_socket_candidates("/x.sock", "/run/user/5", 5), std::vector<std::string>{"/x.sock"});
}
