#include "protocol_client.h"

#include <stdexcept>

namespace {
// A reply the service owes takes milliseconds; this only ends a bench whose service hangs.
constexpr int kReplyWaitMs = 60000;
}  // namespace

ProtocolClient::ProtocolClient(const std::filesystem::path &socket_path) : socket_(socket_path.string(), kReplyWaitMs)
{
    if (!socket_.is_open())
        throw std::runtime_error("cannot connect to " + socket_path.string());
    const auto reply = socket_.send(protocol::Hello{}) ? socket_.receive() : std::nullopt;
    if (!reply)
        throw std::runtime_error("no handshake with " + socket_path.string());
    const auto *hello = std::get_if<protocol::HelloReply>(&*reply);
    if (!hello || hello->status != TW_STATUS_SUCCESS)
        throw std::runtime_error("handshake refused by " + socket_path.string());
}

std::optional<protocol::Reply> ProtocolClient::call(const protocol::Request &request)
{
    if (!socket_.send(request))
        return std::nullopt;
    const auto message = socket_.receive();
    if (!message)
        return std::nullopt;
    if (const auto *reply = std::get_if<protocol::Reply>(&*message))
        return *reply;
    return std::nullopt;
}
