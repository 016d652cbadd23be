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

// The 21-byte PLCA settings record: enabled u8 (0 or 1), then node id, node
// count, TO timer, burst count and burst timer, u32 each (wider than the
// registers, so an out-of-range value reaches the rule and its reason).
void put_plca_settings_record(ByteWriter &out, const PlcaSettings &settings)
{
    out.write_u8(settings.enabled ? 1 : 0);
    out.write_u32(settings.node_id);
    out.write_u32(settings.node_count);
    out.write_u32(settings.to_timer);
    out.write_u32(settings.burst_count);
    out.write_u32(settings.burst_timer);
}

bool take_plca_settings_record(ByteReader &in, PlcaSettings &settings)
{
    uint8_t enabled = 0;
    if (!in.read_u8(enabled) || enabled > 1)
        return false;
    settings.enabled = enabled == 1;
    return in.read_u32(settings.node_id) && in.read_u32(settings.node_count) && in.read_u32(settings.to_timer) &&
           in.read_u32(settings.burst_count) && in.read_u32(settings.burst_timer);
}

// Presence bits of the diagnostics record.
constexpr uint8_t kHasSqi = 0x01;
constexpr uint8_t kHasLinkDown = 0x02;
constexpr uint8_t kHasLinkDownCount = 0x04;

// flags u8, SQI value u32, SQI max u32, link-down state u8, substate u8,
// link-down count u32; a field whose bit is clear is sent as 0.
void put_eth_diagnostics(ByteWriter &out, const EthDiagnostics &d)
{
    out.write_u8(static_cast<uint8_t>((d.sqi ? kHasSqi : 0) | (d.link_down ? kHasLinkDown : 0) |
                                      (d.link_down_count ? kHasLinkDownCount : 0)));
    out.write_u32(d.sqi ? d.sqi->value : 0);
    out.write_u32(d.sqi ? d.sqi->max : 0);
    out.write_u8(d.link_down ? d.link_down->state : 0);
    out.write_u8(d.link_down ? d.link_down->substate : 0);
    out.write_u32(d.link_down_count.value_or(0));
}

bool take_eth_diagnostics(ByteReader &in, EthDiagnostics &d)
{
    uint8_t flags = 0;
    SignalQuality sqi;
    LinkDownReason reason;
    uint32_t count = 0;
    if (!in.read_u8(flags) || (flags & ~(kHasSqi | kHasLinkDown | kHasLinkDownCount)) != 0 ||
        !in.read_u32(sqi.value) || !in.read_u32(sqi.max) || !in.read_u8(reason.state) ||
        !in.read_u8(reason.substate) || !in.read_u32(count))
        return false;
    // One spelling per record: a field whose bit is clear is 0.
    if ((!(flags & kHasSqi) && (sqi.value != 0 || sqi.max != 0)) ||
        (!(flags & kHasLinkDown) && (reason.state != 0 || reason.substate != 0)) ||
        (!(flags & kHasLinkDownCount) && count != 0))
        return false;
    d = {};
    if (flags & kHasSqi)
        d.sqi = sqi;
    if (flags & kHasLinkDown)
        d.link_down = reason;
    if (flags & kHasLinkDownCount)
        d.link_down_count = count;
    return true;
}

// state u8, pair count u8 (at most 4), then per pair: pair u8, result u8,
// has-length u8, fault length in centimetres u32.
void put_cable_test(ByteWriter &out, const CableTestReport &report)
{
    const size_t count = std::min(report.pairs.size(), kMaxCablePairs);
    out.write_u8(static_cast<uint8_t>(report.state));
    out.write_u8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const CablePairResult &pair = report.pairs[i];
        out.write_u8(pair.pair);
        out.write_u8(static_cast<uint8_t>(pair.result));
        out.write_u8(pair.fault_length_cm ? 1 : 0);
        out.write_u32(pair.fault_length_cm.value_or(0));
    }
}

bool take_cable_test(ByteReader &in, CableTestReport &report)
{
    uint8_t state = 0;
    uint8_t count = 0;
    if (!in.read_u8(state) || state > static_cast<uint8_t>(CableTestState::done) || !in.read_u8(count) ||
        count > kMaxCablePairs)
        return false;
    report = {};
    report.state = static_cast<CableTestState>(state);
    for (uint8_t i = 0; i < count; ++i) {
        CablePairResult pair;
        uint8_t result = 0;
        uint8_t has_length = 0;
        uint32_t length = 0;
        if (!in.read_u8(pair.pair) || !in.read_u8(result) ||
            result > static_cast<uint8_t>(CableTestResult::impedance_mismatch) || !in.read_u8(has_length) ||
            has_length > 1 || !in.read_u32(length) || (!has_length && length != 0))
            return false;
        pair.result = static_cast<CableTestResult>(result);
        if (has_length)
            pair.fault_length_cm = length;
        report.pairs.push_back(pair);
    }
    return true;
}

// The PLCA settings record, status u8 (0 down, 1 up), on-segment u8, problem
// count u8 (at most 16), the problems as texts.
void put_plca_reading(ByteWriter &out, const PlcaReading &reading)
{
    put_plca_settings_record(out, reading.settings);
    out.write_u8(reading.status_up ? 1 : 0);
    out.write_u8(reading.segment_problems ? 1 : 0);
    const size_t count = reading.segment_problems ? std::min(reading.segment_problems->size(), kMaxSegmentProblems) : 0;
    out.write_u8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
        out.write_text((*reading.segment_problems)[i].substr(0, kMaxTextSize));
}

bool take_plca_reading(ByteReader &in, PlcaReading &reading)
{
    reading = {};
    uint8_t up = 0;
    uint8_t on_segment = 0;
    uint8_t count = 0;
    if (!take_plca_settings_record(in, reading.settings) || !in.read_u8(up) || up > 1 || !in.read_u8(on_segment) ||
        on_segment > 1 || !in.read_u8(count) || count > kMaxSegmentProblems || (!on_segment && count > 0))
        return false;
    reading.status_up = up == 1;
    if (on_segment)
        reading.segment_problems.emplace();
    for (uint8_t i = 0; i < count; ++i) {
        std::string problem;
        if (!in.read_text(problem, kMaxTextSize))
            return false;
        reading.segment_problems->push_back(std::move(problem));
    }
    return true;
}

void encode_body(ByteWriter &out, const Hello &hello)
{
    out.write_u8(static_cast<uint8_t>(MessageKind::hello));
    // The magic goes out without a length, since decode_hello takes exactly kHelloMagic.size()
    // bytes.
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
    if (fields & field_plca_settings)
        put_plca_settings_record(out, request.plca);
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
    case ResultKind::eth_diagnostics: put_eth_diagnostics(out, reply.eth_diagnostics); break;
    case ResultKind::cable_test: put_cable_test(out, reply.cable_test); break;
    case ResultKind::plca: put_plca_reading(out, reply.plca); break;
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
    // The length test has to come first: after a short read magic is still empty, and std::equal
    // calls an empty range a match.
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
    if ((fields & field_plca_settings) && !take_plca_settings_record(in, request.plca))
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
    case ResultKind::eth_diagnostics: ok = take_eth_diagnostics(in, reply.eth_diagnostics); break;
    case ResultKind::cable_test: ok = take_cable_test(in, reply.cable_test); break;
    case ResultKind::plca: ok = take_plca_reading(in, reply.plca); break;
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
    // The lambda is instantiated for each type the variant can hold, so a new message type needs
    // an encode_body overload before this compiles.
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
    // A byte that names no kind matches no case, leaves message empty and is rejected below.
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
    // encode_frame puts the payload length in front and throws std::length_error when the payload
    // exceeds kMaxPayloadSize.
    return encode_frame(encode_message(message));
}

} // namespace protocol
