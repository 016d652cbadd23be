// The snapshot (protocol version 3): every read of a bench that listing it
// and showing its parts takes, answered at once. Each item is the request a
// per-item call would send and the reply the service gives it, faults and
// refusals included, so a client answering those calls from the snapshot
// gives exactly what the calls would have given at that moment. Pure.
//
// Items, in this order: the scan; for each device found, its name, serial
// number, firmware version, firmware and hardware EAN and interface count; for
// each interface of a device whose count was read, its name, status and
// configured Ethernet mode. A failed scan or count ends that part.
//
// On the wire: u32 item count, then per item u8 operation, u16 device,
// u16 interface, u16 length and the encoded Reply (as in a frame) of that many
// bytes; the whole cut into chunks of at most kMaxChunkSize bytes, one per
// Reply to take_snapshot, all but the last with `more`.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "protocol/messages.h"

namespace protocol {

struct SnapshotItem {
    Request request;  // op, device and interface
    Reply reply;
    bool operator==(const SnapshotItem &) const = default;
};

// Asks `answer` every item's request, in the order above.
std::vector<SnapshotItem> collect_snapshot(const std::function<Reply(const Request &)> &answer);

std::vector<uint8_t> encode_snapshot(const std::vector<SnapshotItem> &items);
// Nothing for bytes that are cut short, trail, or hold a reply that does not
// decode or answers another operation than its request's.
std::optional<std::vector<SnapshotItem>> decode_snapshot(std::span<const uint8_t> bytes);

// The successful Replies to take_snapshot that carry `bytes` (at least one).
std::vector<Reply> snapshot_replies(const std::vector<uint8_t> &bytes);

} // namespace protocol
