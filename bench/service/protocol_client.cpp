/*
 * Greets the service in the constructor, so an object that exists has completed its handshake,
 * then handles one request at a time. Every reply is read into the shared payload_ buffer, so
 * calls on one object must not overlap.
 */
#include "protocol_client.h"

#include <unistd.h>

#include <stdexcept>

#include "frame_io.h"

ProtocolClient::ProtocolClient(const std::filesystem::path &socket_path) : fd_(connect_unix(socket_path))
{
    if (fd_ < 0)
        throw std::runtime_error("cannot connect to " + socket_path.string());
    // The destructor does not run when a constructor throws, so the failure paths from here on
    // close fd_ themselves.
    if (!write_all(fd_, protocol::encode_framed(protocol::Hello{})) || !read_frame(fd_, payload_)) {
        ::close(fd_);
        throw std::runtime_error("no handshake with " + socket_path.string());
    }
    const auto reply = protocol::decode_message(payload_);
    const auto *hello = reply ? std::get_if<protocol::HelloReply>(&*reply) : nullptr;
    if (!hello || hello->status != TW_STATUS_SUCCESS) {
        ::close(fd_);
        throw std::runtime_error("handshake refused by " + socket_path.string());
    }
}

ProtocolClient::~ProtocolClient()
{
    ::close(fd_);
}

std::optional<protocol::Reply> ProtocolClient::call(const protocol::Request &request)
{
    if (!write_all(fd_, protocol::encode_framed(request)) || !read_frame(fd_, payload_))
        return std::nullopt;
    const auto message = protocol::decode_message(payload_);
    if (!message)
        return std::nullopt;
    // A well-formed message of another type also gives nothing.
    if (const auto *reply = std::get_if<protocol::Reply>(&*message))
        return *reply;
    return std::nullopt;
}
