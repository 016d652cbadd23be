// A bare protocol client on its own connection: the handshake, then one
// request and its reply at a time. Lets one bench process be many clients,
// which the library (one connection per process) cannot.
#pragma once

#include <filesystem>
#include <optional>

#include "protocol/messages.h"
#include "raw_socket.h"

class ProtocolClient {
public:
    // Connects and greets; throws when either fails.
    explicit ProtocolClient(const std::filesystem::path &socket_path);

    // The reply, or nothing when the connection failed or the reply is malformed.
    std::optional<protocol::Reply> call(const protocol::Request &request);

private:
    RawSocket socket_;
};
