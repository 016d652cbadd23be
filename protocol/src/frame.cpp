#include "protocol/frame.h"

#include <stdexcept>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace protocol {

FrameScan scan_frame(std::span<const uint8_t> stream)
{
    FrameScan scan;
    ByteReader reader(stream);
    uint32_t size = 0;
    if (!reader.read_u32(size))
        return scan;
    // Judge the length before waiting for it, so a hostile length neither
    // holds a connection open nor makes anyone reserve memory.
    if (size == 0) {
        scan.status = FrameStatus::empty;
        return scan;
    }
    if (size > kMaxPayloadSize) {
        scan.status = FrameStatus::oversized;
        return scan;
    }
    if (!reader.read_bytes(size, scan.payload))
        return scan;
    scan.status = FrameStatus::complete;
    scan.frame_size = kFrameHeaderSize + size;
    return scan;
}

std::vector<uint8_t> encode_frame(std::span<const uint8_t> payload)
{
    if (payload.size() > kMaxPayloadSize)
        throw std::length_error("frame payload too large");
    ByteWriter writer;
    writer.write_u32(static_cast<uint32_t>(payload.size()));
    writer.write_bytes(payload);
    return writer.take();
}

} // namespace protocol
