// A bare protocol client on its own connection: the handshake, then one
// request and its reply at a time. Lets one bench process be many clients,
// which the library (one connection per process) cannot.
#pragma once

#include <filesystem>
#include <optional>

#include "protocol/messages.h"

class ProtocolClient {
public:
    // Connects and greets; throws when either fails.
    explicit ProtocolClient(const std::filesystem::path &socket_path);
    ~ProtocolClient();
    ProtocolClient(const ProtocolClient &) = delete;
    ProtocolClient &operator=(const ProtocolClient &) = delete;

    // The reply, or nothing when the connection failed or the reply is malformed.
    std::optional<protocol::Reply> call(const protocol::Request &request);

private:
    int fd_ = -1;
    std::vector<uint8_t> payload_;
};
