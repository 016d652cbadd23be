// A bare connection to the service for tests that must misbehave where the
// library never would: half a frame, garbage, a flood without reading, a
// connection held open idle; and the benchmarks' bare protocol clients.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/messages.h"

class RawSocket {
public:
    // Connects to `socket_path`; is_open() tells whether it worked. A receive
    // waits at most `receive_timeout_ms`.
    // A path too long for a socket address is refused, never cut.
    explicit RawSocket(const std::string &socket_path, int receive_timeout_ms = 5000);
    // Owns a connection accepted elsewhere (a bench's stand-in server); a
    // receive waits as long as it takes.
    explicit RawSocket(int connected_fd);
    ~RawSocket();
    RawSocket(const RawSocket &) = delete;
    RawSocket &operator=(const RawSocket &) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Sends all of `bytes`; false once the service has closed the connection.
    bool send(const std::vector<uint8_t> &bytes);
    // Sends one framed message.
    bool send(const protocol::Message &message);
    // Sends one framed message only if the socket takes all of it now; false
    // once it would have to wait.
    bool send_without_waiting(const protocol::Message &message);
    // The next message, or nothing when the connection closes or stays silent.
    std::optional<protocol::Message> receive();
    // The next frame's payload, undecoded; nothing as for receive().
    std::optional<std::vector<uint8_t>> receive_frame();
    // True when the service closed the connection within `timeout_ms`.
    bool closed_by_peer(int timeout_ms);

private:
    int fd_ = -1;
    std::vector<uint8_t> input_;
};
