#include "protocol/snapshot.h"

#include <algorithm>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace protocol {

namespace {

Request item_request(Operation op, uint16_t device = 0, uint16_t interface_ = 0)
{
    Request request;
    request.op = op;
    request.device = device;
    request.interface_ = interface_;
    return request;
}

} // namespace

std::vector<SnapshotItem> collect_snapshot(const std::function<Reply(const Request &)> &answer)
{
    std::vector<SnapshotItem> items;
    const auto ask = [&](const Request &request) -> const Reply & {
        items.push_back({request, answer(request)});
        return items.back().reply;
    };
    const Reply scan = ask(item_request(Operation::scan_for_devices));
    if (scan.status != TW_STATUS_SUCCESS)
        return items;
    for (uint16_t device = 0; device < scan.value16; ++device) {
        for (Operation op : {Operation::get_device_name, Operation::get_serial_number, Operation::get_firmware_version,
                             Operation::get_firmware_ean, Operation::get_hardware_ean})
            ask(item_request(op, device));
        const Reply count = ask(item_request(Operation::get_num_interfaces, device));
        if (count.status != TW_STATUS_SUCCESS)
            continue;
        for (uint16_t interface_ = 0; interface_ < count.value16; ++interface_) {
            for (Operation op : {Operation::get_interface_name, Operation::get_interface_status,
                                 Operation::get_eth_interface_mode})
                ask(item_request(op, device, interface_));
        }
    }
    return items;
}

std::vector<uint8_t> encode_snapshot(const std::vector<SnapshotItem> &items)
{
    ByteWriter out;
    out.write_u32(static_cast<uint32_t>(items.size()));
    for (const SnapshotItem &item : items) {
        const std::vector<uint8_t> reply = encode_message(item.reply);
        out.write_u8(static_cast<uint8_t>(item.request.op));
        out.write_u16(item.request.device);
        out.write_u16(item.request.interface_);
        out.write_u16(static_cast<uint16_t>(reply.size()));
        out.write_bytes(reply);
    }
    return out.take();
}

std::optional<std::vector<SnapshotItem>> decode_snapshot(std::span<const uint8_t> bytes)
{
    ByteReader in(bytes);
    uint32_t count = 0;
    if (!in.read_u32(count))
        return std::nullopt;
    std::vector<SnapshotItem> items;
    for (uint32_t n = 0; n < count; ++n) {
        uint8_t op = 0;
        uint16_t size = 0;
        SnapshotItem item;
        std::span<const uint8_t> payload;
        if (!in.read_u8(op) || !in.read_u16(item.request.device) || !in.read_u16(item.request.interface_) ||
            !in.read_u16(size) || !in.read_bytes(size, payload))
            return std::nullopt;
        item.request.op = static_cast<Operation>(op);
        auto message = decode_message(payload);
        const auto *reply = message ? std::get_if<Reply>(&*message) : nullptr;
        if (!reply || reply->op != item.request.op || reply->op == Operation::take_snapshot)
            return std::nullopt;
        item.reply = *reply;
        items.push_back(std::move(item));
    }
    if (!in.at_end())
        return std::nullopt;
    return items;
}

std::vector<Reply> snapshot_replies(const std::vector<uint8_t> &bytes)
{
    std::vector<Reply> replies;
    size_t offset = 0;
    do {
        const size_t size = std::min(kMaxChunkSize, bytes.size() - offset);
        Reply reply;
        reply.op = Operation::take_snapshot;
        reply.chunk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                           bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
        reply.more = offset < bytes.size();
        replies.push_back(std::move(reply));
    } while (offset < bytes.size());
    return replies;
}

} // namespace protocol
