#include "protocol/messages.h"

#include <algorithm>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/frame.h"

namespace protocol {
namespace {

// The 16-byte CAN settings record on the wire.
void put_can_settings_record(ByteWriter &out, const CanSettings &settings)
{
    out.write_u32(settings.bitrate);
    out.write_u16(settings.sample_point);
    out.write_u32(settings.data_bitrate);
    out.write_u16(settings.data_sample_point);
    out.write_u32(settings.restart_ms);
}

bool take_can_settings_record(ByteReader &in, CanSettings &settings)
{
    return in.read_u32(settings.bitrate) && in.read_u16(settings.sample_point) && in.read_u32(settings.data_bitrate) &&
           in.read_u16(settings.data_sample_point) && in.read_u32(settings.restart_ms);
}

bool take_can_bus_state_record(ByteReader &in, CanBusState &state)
{
    return in.read_u8(state.state) && in.read_u16(state.tx_errors) && in.read_u16(state.rx_errors);
}

void encode_body(ByteWriter &out, const Hello &hello)
{
    out.write_u8(static_cast<uint8_t>(MessageKind::hello));
    out.write_bytes(kHelloMagic);
    out.write_u16(hello.client_version);
}

void encode_body(ByteWriter &out, const HelloReply &reply)
{
    out.write_u8(static_cast<uint8_t>(MessageKind::hello_reply));
    out.write_u16(reply.status);
    out.write_u16(reply.service_version);
    out.write_u16(reply.min_client_version);
    if (reply.status != TW_STATUS_SUCCESS && !reply.reason.empty())
        out.write_text(reply.reason);
}

void encode_body(ByteWriter &out, const Request &request)
{
    out.write_u8(static_cast<uint8_t>(MessageKind::request));
    out.write_u8(static_cast<uint8_t>(request.op));
    const uint8_t fields = layout_of(static_cast<uint8_t>(request.op)).value_or(OperationLayout{}).request_fields;
    if (fields & field_device)
        out.write_u16(request.device);
    if (fields & field_interface)
        out.write_u16(request.interface_);
    if (fields & field_mode)
        out.write_u16(request.mode);
    if (fields & field_text)
        out.write_text(request.text);
    if (fields & field_can_settings)
        put_can_settings_record(out, request.can);
}

void encode_body(ByteWriter &out, const Reply &reply)
{
    out.write_u8(static_cast<uint8_t>(MessageKind::reply));
    out.write_u8(static_cast<uint8_t>(reply.op));
    out.write_u16(reply.status);
    if (reply.status != TW_STATUS_SUCCESS) {
        if (!reply.reason.empty())
            out.write_text(reply.reason);
        return;
    }
    switch (layout_of(static_cast<uint8_t>(reply.op)).value_or(OperationLayout{}).result) {
    case ResultKind::none: break;
    case ResultKind::u16: out.write_u16(reply.value16); break;
    case ResultKind::u64: out.write_u64(reply.value64); break;
    case ResultKind::text: out.write_text(reply.text); break;
    case ResultKind::interface_status: out.write_bytes(reply.interface_status); break;
    case ResultKind::can_settings: put_can_settings_record(out, reply.can_settings); break;
    case ResultKind::can_bus_state:
        out.write_u8(reply.can_bus_state.state);
        out.write_u16(reply.can_bus_state.tx_errors);
        out.write_u16(reply.can_bus_state.rx_errors);
        break;
    case ResultKind::chunk:
        out.write_u8(reply.more ? 1 : 0);
        out.write_u16(static_cast<uint16_t>(reply.chunk.size()));
        out.write_bytes(reply.chunk);
        break;
    }
}

void encode_body(ByteWriter &out, const Event &event)
{
    out.write_u8(static_cast<uint8_t>(MessageKind::event));
    out.write_u8(event.change);
    out.write_u64(event.serial);
    out.write_u16(event.interface_);
}

std::optional<Message> decode_hello(ByteReader &in)
{
    std::span<const uint8_t> magic;
    Hello hello;
    if (!in.read_bytes(kHelloMagic.size(), magic) || !std::equal(magic.begin(), magic.end(), kHelloMagic.begin()))
        return std::nullopt;
    if (!in.read_u16(hello.client_version))
        return std::nullopt;
    return hello;
}

std::optional<Message> decode_hello_reply(ByteReader &in)
{
    HelloReply reply;
    if (!in.read_u16(reply.status) || !in.read_u16(reply.service_version) || !in.read_u16(reply.min_client_version))
        return std::nullopt;
    // A refusal may say why; a reason is never empty, nor sent with success.
    if (!in.at_end() && (reply.status == TW_STATUS_SUCCESS || !in.read_text(reply.reason, kMaxTextSize) ||
                         reply.reason.empty()))
        return std::nullopt;
    return reply;
}

std::optional<Message> decode_request(ByteReader &in)
{
    uint8_t code = 0;
    if (!in.read_u8(code))
        return std::nullopt;
    Request request;
    request.op = static_cast<Operation>(code);
    const auto layout = layout_of(code);
    if (!layout) {
        // A newer client's operation: its fields are unknown here, so the body
        // is skipped whole and the service answers with a status.
        std::span<const uint8_t> body;
        in.read_bytes(in.remaining(), body);
        return code == 0 ? std::nullopt : std::optional<Message>(request);
    }
    const uint8_t fields = layout->request_fields;
    if ((fields & field_device) && !in.read_u16(request.device))
        return std::nullopt;
    if ((fields & field_interface) && !in.read_u16(request.interface_))
        return std::nullopt;
    if ((fields & field_mode) && !in.read_u16(request.mode))
        return std::nullopt;
    if ((fields & field_text) && !in.read_text(request.text, kMaxTextSize))
        return std::nullopt;
    if ((fields & field_can_settings) && !take_can_settings_record(in, request.can))
        return std::nullopt;
    return request;
}

std::optional<Message> decode_reply(ByteReader &in)
{
    uint8_t code = 0;
    Reply reply;
    if (!in.read_u8(code) || !in.read_u16(reply.status))
        return std::nullopt;
    reply.op = static_cast<Operation>(code);
    if (reply.status != TW_STATUS_SUCCESS) {
        if (code == 0)
            return std::nullopt;
        // A reason follows when the service gave one; an empty one would be a
        // second spelling of "no reason", so it is malformed.
        if (!in.at_end() && (!in.read_text(reply.reason, kMaxTextSize) || reply.reason.empty()))
            return std::nullopt;
        return reply;
    }
    const auto layout = layout_of(code);
    if (!layout)
        return std::nullopt;
    bool ok = true;
    switch (layout->result) {
    case ResultKind::none: break;
    case ResultKind::u16: ok = in.read_u16(reply.value16); break;
    case ResultKind::u64: ok = in.read_u64(reply.value64); break;
    case ResultKind::text: ok = in.read_text(reply.text, kMaxTextSize); break;
    case ResultKind::interface_status: {
        std::span<const uint8_t> record;
        ok = in.read_bytes(reply.interface_status.size(), record);
        if (ok)
            std::copy(record.begin(), record.end(), reply.interface_status.begin());
        break;
    }
    case ResultKind::can_settings: ok = take_can_settings_record(in, reply.can_settings); break;
    case ResultKind::can_bus_state: ok = take_can_bus_state_record(in, reply.can_bus_state); break;
    case ResultKind::chunk: {
        uint8_t more = 0;
        uint16_t size = 0;
        std::span<const uint8_t> bytes;
        ok = in.read_u8(more) && more <= 1 && in.read_u16(size) && size <= kMaxChunkSize && in.read_bytes(size, bytes);
        if (ok) {
            reply.more = more == 1;
            reply.chunk.assign(bytes.begin(), bytes.end());
        }
        break;
    }
    }
    if (!ok)
        return std::nullopt;
    return reply;
}

std::optional<Message> decode_event(ByteReader &in)
{
    Event event;
    if (!in.read_u8(event.change) || !in.read_u64(event.serial) || !in.read_u16(event.interface_))
        return std::nullopt;
    return event;
}

} // namespace

std::vector<uint8_t> encode_message(const Message &message)
{
    ByteWriter out;
    std::visit([&out](const auto &body) { encode_body(out, body); }, message);
    return out.take();
}

std::optional<Message> decode_message(std::span<const uint8_t> payload)
{
    ByteReader in(payload);
    uint8_t kind = 0;
    if (!in.read_u8(kind))
        return std::nullopt;
    std::optional<Message> message;
    switch (static_cast<MessageKind>(kind)) {
    case MessageKind::hello: message = decode_hello(in); break;
    case MessageKind::hello_reply: message = decode_hello_reply(in); break;
    case MessageKind::request: message = decode_request(in); break;
    case MessageKind::reply: message = decode_reply(in); break;
    case MessageKind::event: message = decode_event(in); break;
    }
    // Every byte must belong to a field: trailing bytes mean the two ends
    // disagree about the layout.
    if (!message || !in.at_end())
        return std::nullopt;
    return message;
}

std::vector<uint8_t> encode_framed(const Message &message)
{
    return encode_frame(encode_message(message));
}

} // namespace protocol
