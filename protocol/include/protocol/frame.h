// Framing: every message travels as a little-endian u32 payload length followed
// by the payload. scan_frame finds one frame at the start of a byte stream and
// judges its length before anything relies on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace protocol {

inline constexpr size_t kFrameHeaderSize = 4;
// Far above the largest message; a bigger length is a broken or hostile peer.
inline constexpr uint32_t kMaxPayloadSize = 4096;

enum class FrameStatus {
    complete,    // payload and frame_size are set
    incomplete,  // more bytes are needed; nothing is wrong yet
    empty,       // a zero length: a frame always carries a message kind
    oversized,   // a length above kMaxPayloadSize
};

struct FrameScan {
    FrameStatus status = FrameStatus::incomplete;
    std::span<const uint8_t> payload;  // inside the scanned bytes
    size_t frame_size = 0;             // header plus payload, to drop from the stream
};

FrameScan scan_frame(std::span<const uint8_t> stream);

// Header plus payload; throws std::length_error above kMaxPayloadSize.
std::vector<uint8_t> encode_frame(std::span<const uint8_t> payload);

} // namespace protocol
