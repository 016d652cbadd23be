// A bare connection to the service for tests that must misbehave where the
// library never would: half a frame, garbage, a connection held open idle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RawSocket {
public:
    // Connects to `socket_path`; is_open() tells whether it worked.
    explicit RawSocket(const std::string &socket_path);
    ~RawSocket();
    RawSocket(const RawSocket &) = delete;
    RawSocket &operator=(const RawSocket &) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Sends all of `bytes`; false once the service has closed the connection.
    bool send(const std::vector<uint8_t> &bytes);
    // True when the service closed the connection within `timeout_ms`.
    bool closed_by_peer(int timeout_ms);

private:
    int fd_ = -1;
};
