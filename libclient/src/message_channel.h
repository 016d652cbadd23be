// The framing layer: whole protocol messages over one connection. Knows the
// frame format but no operation and no library function.
#pragma once

#include <string>
#include <vector>

#include "deadline.h"
#include "protocol/messages.h"
#include "tidewell/types.h"

class MessageChannel {
public:
    MessageChannel() = default;
    MessageChannel(const MessageChannel &) = delete;
    MessageChannel &operator=(const MessageChannel &) = delete;
    ~MessageChannel() { close(); }

    // Connects and completes the handshake; on failure the channel stays closed.
    Ttw_status open(const std::string &path, const Deadline &deadline);
    bool is_open() const { return fd_ >= 0; }
    void close();

    Ttw_status send(const protocol::Message &message, const Deadline &deadline);
    // Waits for one whole message. PROTOCOL_ERROR for a frame that is oversized,
    // empty or does not decode.
    Ttw_status receive(protocol::Message &message, const Deadline &deadline);

    // True when an idle open channel can no longer carry a request.
    bool is_stale() const;

    int fd() const { return fd_; }
    // The protocol version the service announced in its HelloReply.
    uint16_t service_version() const { return service_version_; }

private:
    int fd_ = -1;
    uint16_t service_version_ = 0;
    std::vector<uint8_t> input_;
};
