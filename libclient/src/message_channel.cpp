#include "message_channel.h"

#include <unistd.h>

#include "protocol/frame.h"
#include "refusal_reason.h"
#include "socket_io.h"

Ttw_status MessageChannel::open(const std::string &path, const Deadline &deadline)
{
    close();
    if (const Ttw_status status = connect_socket(path, deadline, fd_))
        return status;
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
        }
    } else if (status == TW_STATUS_SUCCESS) {
        status = received;
    }
    if (status != TW_STATUS_SUCCESS)
        close();
    return status;
}

void MessageChannel::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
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
    return !input_.empty() || idle_connection_is_stale(fd_);
}
