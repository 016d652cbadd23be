// Fuzz target: the frame scanner and message decoder on arbitrary bytes, as a
// peer could send them. Whatever decodes must encode back to the same payload;
// a request of an operation this side does not know, whose body is skipped,
// encodes back to the start of it (its kind and operation). The whole input
// is also tried as a snapshot's bytes, which must encode back to themselves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protocol/frame.h"
#include "protocol/messages.h"
#include "protocol/snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::span<const uint8_t> stream(data, size);
    // Walk the input as a stream of frames, as both ends do.
    while (!stream.empty()) {
        const protocol::FrameScan scan = protocol::scan_frame(stream);
        if (scan.status != protocol::FrameStatus::complete)
            break;
        if (const auto message = protocol::decode_message(scan.payload)) {
            const auto again = protocol::encode_message(*message);
            const auto *request = std::get_if<protocol::Request>(&*message);
            const bool body_skipped = request && !protocol::layout_of(static_cast<uint8_t>(request->op));
            const auto expected_end = body_skipped ? scan.payload.begin() + 2 : scan.payload.end();
            if (!std::equal(again.begin(), again.end(), scan.payload.begin(), expected_end))
                std::abort();
        }
        stream = stream.subspan(scan.frame_size);
    }
    // And the whole input as one payload, and as a snapshot.
    (void)protocol::decode_message(std::span<const uint8_t>(data, size));
    if (const auto items = protocol::decode_snapshot(std::span<const uint8_t>(data, size))) {
        const auto again = protocol::encode_snapshot(*items);
        if (!std::equal(again.begin(), again.end(), data, data + size))
            std::abort();
    }
    return 0;
}
