#include "raw_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/frame.h"

RawSocket::RawSocket(const std::string &socket_path, int receive_timeout_ms)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_path.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ >= 0) {
        const timeval timeout{receive_timeout_ms / 1000, (receive_timeout_ms % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
}

RawSocket::RawSocket(int connected_fd) : fd_(connected_fd)
{
}

RawSocket::~RawSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawSocket::send(const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test program.
        const ssize_t put = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool RawSocket::send(const protocol::Message &message)
{
    return send(protocol::encode_framed(message));
}

bool RawSocket::send_without_waiting(const protocol::Message &message)
{
    const auto bytes = protocol::encode_framed(message);
    // A partial send also counts as false, and the part already taken stays in the stream, so a
    // later message would follow a cut frame.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(bytes.size());
}

std::optional<protocol::Message> RawSocket::receive()
{
    const auto payload = receive_frame();
    if (!payload)
        return std::nullopt;
    return protocol::decode_message(*payload);
}

std::optional<std::vector<uint8_t>> RawSocket::receive_frame()
{
    for (;;) {
        const auto scan = protocol::scan_frame(input_);
        if (scan.status == protocol::FrameStatus::complete) {
            std::vector<uint8_t> payload(scan.payload.begin(), scan.payload.end());
            input_.erase(input_.begin(), input_.begin() + static_cast<long>(scan.frame_size));
            return payload;
        }
        uint8_t buffer[1024];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        input_.insert(input_.end(), buffer, buffer + got);
    }
}

bool RawSocket::closed_by_peer(int timeout_ms)
{
    pollfd entry{fd_, POLLIN, 0};
    // Data still queued is read and dropped, because the end of the stream shows only behind it.
    while (::poll(&entry, 1, timeout_ms) > 0) {
        char sink[4096];
        const ssize_t got = ::recv(fd_, sink, sizeof sink, 0);
        if (got <= 0)
            return true;  // end of stream or reset: closed
    }
    return false;
}
