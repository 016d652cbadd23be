// The floor a library call is measured against: one request frame and one reply
// frame of fixed sizes over a plain AF_UNIX stream socket, answered by another
// process (as the service is) that does nothing but send the prepared reply.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sys/types.h>
#include <vector>

#include "raw_socket.h"

class RawPingPongServer {
public:
    // Listens on `socket_path` and answers every frame it reads with `reply`
    // (a whole frame, header included).
    RawPingPongServer(std::filesystem::path socket_path, std::vector<uint8_t> reply);
    ~RawPingPongServer();
    RawPingPongServer(const RawPingPongServer &) = delete;
    RawPingPongServer &operator=(const RawPingPongServer &) = delete;

    const std::filesystem::path &socket_path() const { return socket_path_; }

private:
    [[noreturn]] void serve();

    std::filesystem::path socket_path_;
    std::vector<uint8_t> reply_;
    int listen_fd_ = -1;
    pid_t server_ = -1;
};

// A connected client: sends a prepared request frame and reads one reply frame.
class RawPingPongClient {
public:
    explicit RawPingPongClient(const std::filesystem::path &socket_path);

    // One round trip; false when the connection failed.
    bool round_trip(const std::vector<uint8_t> &request);

private:
    RawSocket socket_;
};
