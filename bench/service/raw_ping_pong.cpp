#include "raw_ping_pong.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

sockaddr_un address_of(const std::filesystem::path &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof(address.sun_path))
        throw std::runtime_error("socket path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool read_exact(int fd, uint8_t *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

bool read_frame(int fd, std::vector<uint8_t> &buffer)
{
    uint8_t header[4];
    if (!read_exact(fd, header, sizeof header))
        return false;
    const uint32_t length = header[0] | (header[1] << 8) | (header[2] << 16) |
                            (static_cast<uint32_t>(header[3]) << 24);
    if (length > 65536)
        return false;
    buffer.resize(length);
    return read_exact(fd, buffer.data(), length);
}

bool write_all(int fd, const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

RawPingPongServer::RawPingPongServer(std::filesystem::path socket_path, std::vector<uint8_t> reply)
    : socket_path_(std::move(socket_path)), reply_(std::move(reply))
{
    const sockaddr_un address = address_of(socket_path_);
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 ||
        ::bind(listen_fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 16) != 0)
        throw std::runtime_error("cannot listen on " + socket_path_.string());
    thread_ = std::jthread([this] { serve(); });
}

RawPingPongServer::~RawPingPongServer()
{
    // shutdown wakes the blocked accept; the thread then ends.
    ::shutdown(listen_fd_, SHUT_RDWR);
    thread_.join();
    ::close(listen_fd_);
    std::filesystem::remove(socket_path_);
}

void RawPingPongServer::serve()
{
    // One client at a time is all the baseline needs.
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        std::vector<uint8_t> request;
        while (read_frame(fd, request) && write_all(fd, reply_)) {
        }
        ::close(fd);
    }
}

RawPingPongClient::RawPingPongClient(const std::filesystem::path &socket_path)
{
    const sockaddr_un address = address_of(socket_path);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to " + socket_path.string());
}

RawPingPongClient::~RawPingPongClient()
{
    ::close(fd_);
}

bool RawPingPongClient::round_trip(const std::vector<uint8_t> &request)
{
    return write_all(fd_, request) && read_frame(fd_, buffer_);
}
