#include "message_channel.h"

#include <unistd.h>

#include "protocol/frame.h"
#include "refusal_reason.h"
#include "socket_io.h"

Ttw_status MessageChannel::open(const ServiceEndpoint &endpoint, const Deadline &deadline)
{
    close();
    failure_text_.clear();
    if (endpoint.is_remote())
        return open_remote(endpoint, deadline);
    if (const Ttw_status status = connect_socket(endpoint.socket_path, deadline, fd_))
        return status;
    const Ttw_status status = handshake(deadline);
    if (status != TW_STATUS_SUCCESS)
        close();
    return status;
}

Ttw_status MessageChannel::open_remote(const ServiceEndpoint &endpoint, const Deadline &deadline)
{
    if (!endpoint.host_error.empty()) {
        failure_text_ = endpoint.host_error;
        return TW_STATUS_UNABLE_TO_CONNECT;
    }
    remote_ = endpoint.remote;
    if (!ssh_.start(endpoint.ssh_command, fd_)) {
        SshOutcome outcome;
        outcome.started = false;
        failure_text_ = explain_ssh_open_failure(*remote_, endpoint.ssh_command.front(), outcome);
        return TW_STATUS_UNABLE_TO_CONNECT;
    }
    const Ttw_status status = handshake(deadline);
    if (status == TW_STATUS_SUCCESS)
        return status;
    if (status == TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE) {
        close();
        return status;
    }
    // ssh, or the bridge behind it, gave up: it has closed its end or will
    // shortly, and what it wrote says why. One still running missed the deadline.
    const auto grace = std::chrono::milliseconds(status == TW_STATUS_TIMED_OUT ? 0 : 2000);
    const SshOutcome outcome = ssh_.outcome(Deadline(grace));
    close();
    if (status == TW_STATUS_PROTOCOL_ERROR) {
        failure_text_ = remote_->display() + " answered with something other than the service's protocol: check that "
                        "the remote login prints nothing to standard output";
        return status;
    }
    if (status == TW_STATUS_TIMED_OUT && outcome.exit_code < 0 && outcome.started) {
        failure_text_ = remote_->display() + " did not answer in time: check the network, or raise "
                        "$PELLION_CALL_TIMEOUT_MS";
        return status;
    }
    failure_text_ = explain_ssh_open_failure(*remote_, endpoint.ssh_command.front(), outcome);
    return TW_STATUS_UNABLE_TO_CONNECT;
}

void MessageChannel::explain_drop(Ttw_status status)
{
    if (!remote_ || !ssh_.running())
        return;
    const SshOutcome outcome = ssh_.outcome(Deadline(std::chrono::milliseconds(0)));
    if (status == TW_STATUS_TIMED_OUT && outcome.exit_code < 0)  // still running: slow, not gone
        failure_text_ = remote_->display() + " did not answer within the call's deadline: check the network, or "
                        "raise $PELLION_CALL_TIMEOUT_MS";
    else
        failure_text_ = explain_ssh_drop(*remote_, outcome);
}

Ttw_status MessageChannel::handshake(const Deadline &deadline)
{
    protocol::Message reply;
    Ttw_status status = send(protocol::Hello{protocol::kProtocolVersion}, deadline);
    // A service that does not serve this peer says why and closes, maybe
    // before the Hello got there: its answer is read even then.
    const Ttw_status received = receive(reply, deadline);
    if (received == TW_STATUS_SUCCESS) {
        const auto *hello = std::get_if<protocol::HelloReply>(&reply);
        status = hello ? hello->status : static_cast<Ttw_status>(TW_STATUS_PROTOCOL_ERROR);
        if (hello) {
            service_version_ = hello->service_version;
            calling_thread_refusal() = hello->reason;
            // Kept as why the open failed, which the caller hands on.
            if (hello->status != TW_STATUS_SUCCESS)
                failure_text_ = hello->reason;
        }
    } else if (status == TW_STATUS_SUCCESS) {
        status = received;
    }
    return status;
}

void MessageChannel::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ssh_.stop();
    input_.clear();
}

Ttw_status MessageChannel::send(const protocol::Message &message, const Deadline &deadline)
{
    return send_bytes(fd_, protocol::encode_framed(message), deadline);
}

Ttw_status MessageChannel::receive(protocol::Message &message, const Deadline &deadline)
{
    for (;;) {
        const protocol::FrameScan scan = protocol::scan_frame(input_);
        if (scan.status == protocol::FrameStatus::complete) {
            auto decoded = protocol::decode_message(scan.payload);
            // Erased only after decoding, because scan.payload points into input_. A 10-byte
            // payload removes 14 bytes, header included.
            input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(scan.frame_size));
            if (!decoded)
                return TW_STATUS_PROTOCOL_ERROR;
            message = std::move(*decoded);
            return TW_STATUS_SUCCESS;
        }
        if (scan.status != protocol::FrameStatus::incomplete)
            return TW_STATUS_PROTOCOL_ERROR;
        uint8_t buffer[4096];
        size_t received = 0;
        if (const Ttw_status status = receive_bytes(fd_, buffer, deadline, received))
            return status;
        input_.insert(input_.end(), buffer, buffer + received);
    }
}

bool MessageChannel::is_stale() const
{
    // No reply is due on an idle channel, so leftover bytes mean the stream is out of step.
    return !input_.empty() || idle_connection_is_stale(fd_);
}
