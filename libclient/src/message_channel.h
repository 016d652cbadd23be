// The framing layer: whole protocol messages over one connection, a local
// socket or the pipe of an ssh to a remote bench. Knows the frame format but
// no operation and no library function.
#pragma once

#include <string>
#include <vector>

#include "deadline.h"
#include "protocol/messages.h"
#include "service_endpoint.h"
#include "ssh_process.h"
#include "tidewell/types.h"

class MessageChannel {
public:
    MessageChannel() = default;
    MessageChannel(const MessageChannel &) = delete;
    MessageChannel &operator=(const MessageChannel &) = delete;
    ~MessageChannel() { close(); }

    // Connects and completes the handshake; on failure the channel stays
    // closed. A remote bench that cannot be reached gives UNABLE_TO_CONNECT
    // (or TIMED_OUT) and failure_text() says why.
    Ttw_status open(const ServiceEndpoint &endpoint, const Deadline &deadline);
    bool is_open() const { return fd_ >= 0; }
    void close();

    Ttw_status send(const protocol::Message &message, const Deadline &deadline);
    // Waits for one whole message. PROTOCOL_ERROR for a frame that is oversized,
    // empty or does not decode.
    Ttw_status receive(protocol::Message &message, const Deadline &deadline);

    // True when an idle open channel can no longer carry a request.
    bool is_stale() const;

    int fd() const { return fd_; }
    // Why the last open failed (a service's refusal of this peer; over ssh,
    // why the bench is out of reach), or, after `explain_drop`, why an open
    // connection over ssh ended. Empty where nobody said.
    const std::string &failure_text() const { return failure_text_; }
    // Over ssh, after the transport failure `status` during a call: sets failure_text().
    void explain_drop(Ttw_status status);

    // The protocol version the service announced in its HelloReply.
    uint16_t service_version() const { return service_version_; }

private:
    Ttw_status handshake(const Deadline &deadline);
    Ttw_status open_remote(const ServiceEndpoint &endpoint, const Deadline &deadline);

    int fd_ = -1;
    SshProcess ssh_;
    std::optional<protocol::SshAddress> remote_;
    std::string failure_text_;
    uint16_t service_version_ = 0;
    std::vector<uint8_t> input_;
};
