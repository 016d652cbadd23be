#include "server/client_session.h"

#include <algorithm>

#include "protocol/frame.h"
#include "protocol/messages.h"
#include "server/request_handler.h"
#include "base/service_log.h"

ClientSession::ClientSession(DeviceBackends backends, uint16_t min_client_version, std::string label)
    : devices_(std::move(backends)), min_client_version_(min_client_version), label_(std::move(label))
{
}

// An empty or oversized frame counts as well, so that process gets to log the error and close.
bool ClientSession::has_frame(const std::vector<uint8_t> &input)
{
    return protocol::scan_frame(input).status != protocol::FrameStatus::incomplete;
}

// Stops early on an unfinished frame, a pending write, a delay or a closing outcome; what was not
// consumed stays in `input` for the next call. With three complete 20-byte frames and max_frames
// at 2, 40 bytes are removed and 20 remain.
ClientSession::Outcome ClientSession::process(std::vector<uint8_t> &input, std::vector<uint8_t> &output, size_t max_frames)
{
    size_t consumed = 0;
    Outcome outcome = Outcome::open;
    for (size_t handled = 0; handled < max_frames && outcome == Outcome::open && !waiting_for_write(); ++handled) {
        const protocol::FrameScan scan = protocol::scan_frame(std::span(input).subspan(consumed));
        if (scan.status == protocol::FrameStatus::incomplete)
            break;
        if (scan.status != protocol::FrameStatus::complete) {
            log_event(label_ + ": protocol error (frame length " +
                      std::string(scan.status == protocol::FrameStatus::empty ? "zero" : "above the limit") +
                      "); closing");
            outcome = Outcome::close_after_send;
            break;
        }
        outcome = handle_payload(scan.payload, output);
        consumed += scan.frame_size;
        // A held-back reply keeps the ones after it waiting too, in order.
        if (delay_.count() > 0)
            break;
    }
    // Erased once after the loop, because `consumed` is an offset from the start of the unchanged
    // buffer.
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(consumed));
    return outcome;
}

ClientSession::Outcome ClientSession::handle_payload(std::span<const uint8_t> payload, std::vector<uint8_t> &output)
{
    const auto message = protocol::decode_message(payload);
    if (!message) {
        log_event(label_ + ": protocol error (malformed message); closing");
        return Outcome::close_after_send;
    }
    if (const auto *hello = std::get_if<protocol::Hello>(&*message)) {
        if (greeted_) {
            log_event(label_ + ": protocol error (second hello); closing");
            return Outcome::close_after_send;
        }
        protocol::HelloReply reply;
        reply.min_client_version = min_client_version_;
        reply.service_version = served_version_;
        if (hello->client_version < min_client_version_) {
            reply.status = TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE;
            log_event(label_ + ": client protocol " + std::to_string(hello->client_version) +
                      " is older than the lowest accepted, " + std::to_string(min_client_version_) + "; closing");
        }
        const auto bytes = protocol::encode_framed(reply);
        output.insert(output.end(), bytes.begin(), bytes.end());
        greeted_ = reply.status == TW_STATUS_SUCCESS;
        client_version_ = std::min(hello->client_version, served_version_);
        return greeted_ ? Outcome::open : Outcome::close_after_send;
    }
    const auto *request = std::get_if<protocol::Request>(&*message);
    if (!request || !greeted_) {
        log_event(label_ + ": protocol error (" + std::string(request ? "request before hello" : "unexpected message") +
                  "); closing");
        return Outcome::close_after_send;
    }
    if (served_version_ < protocol::kProtocolVersion && protocol::operation_version(request->op) > served_version_) {
        // What an older service makes of an operation it does not know.
        log_event(label_ + ": protocol error (operation " + std::to_string(static_cast<int>(request->op)) +
                  " is newer than protocol " + std::to_string(served_version_) + "); closing");
        return Outcome::close_after_send;
    }
    protocol::Reply reply;
    // Each operation in the version the client's Hello named: one it cannot
    // know of is not carried out, as if this service were of that version.
    if (protocol::operation_version(request->op) > client_version_) {
        reply.op = request->op;
        reply.status = TW_STATUS_NOT_IMPLEMENTED;
        log_event(label_ + ": " + std::string(protocol::operation_name(request->op)) + " is not part of protocol " +
                  std::to_string(client_version_) + ", which this client speaks; not carried out");
        ++answered_;
        add_reply(std::move(reply), output);
        return Outcome::open;
    }
    if (faults_) {
        if (faults_->drops_connection(answered_)) {
            log_event(label_ + ": injected fault: dropping the connection after " + std::to_string(answered_) +
                      " requests");
            return Outcome::close_after_send;
        }
        delay_ = faults_->delay_for(*request);
    }
    if (const auto forced = faults_ ? faults_->forced_status_for(*request) : std::nullopt) {
        reply.op = request->op;
        reply.status = *forced;
        log_event(label_ + ": injected fault: " + std::string(protocol::operation_name(request->op)) + " answers " +
                  std::to_string(*forced));
    } else if (request->op == protocol::Operation::take_snapshot && client_version_ >= protocol::kSnapshotVersion) {
        ++answered_;
        add_snapshot(output);
        return Outcome::open;
    } else if (request->op == protocol::Operation::subscribe_changes) {
        reply.op = request->op;
        if (!subscribed_) {
            subscribed_ = true;
            log_event(label_ + " subscribed to changes");
        }
    } else {
        std::optional<AppliedChange> change;
        reply = handle_request(devices_, *request, change);
        if (change) {
            ++answered_;
            change_ = std::move(change);
            waiting_op_ = reply.op;
            return Outcome::open;
        }
        if (request->op == protocol::Operation::start_cable_test && reply.status == TW_STATUS_SUCCESS)
            started_change_ = true;
    }
    ++answered_;
    add_reply(std::move(reply), output);
    return Outcome::open;
}

void ClientSession::answer_write(const ::Outcome &outcome, std::vector<uint8_t> &output)
{
    protocol::Reply reply = reply_of(*waiting_op_, outcome);
    waiting_op_.reset();
    add_reply(std::move(reply), output);
}

void ClientSession::add_reply(protocol::Reply reply, std::vector<uint8_t> &output) const
{
    // Every reply to a request passes through here, so an older client never receives a reason,
    // whoever set it.
    if (client_version_ < protocol::kReasonsAndEventsVersion)
        reply.reason.clear();
    const auto bytes = protocol::encode_framed(reply);
    output.insert(output.end(), bytes.begin(), bytes.end());
}

// Neither subscription nor version is checked here, so the caller must pick subscribed sessions;
// subscribing has already required a version that can read events.
void ClientSession::add_event(const protocol::Event &event, std::vector<uint8_t> &output)
{
    const auto bytes = protocol::encode_framed(event);
    output.insert(output.end(), bytes.begin(), bytes.end());
}
