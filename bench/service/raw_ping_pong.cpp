#include "raw_ping_pong.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>


RawPingPongServer::RawPingPongServer(std::filesystem::path socket_path, std::vector<uint8_t> reply)
    : socket_path_(std::move(socket_path)), reply_(std::move(reply))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = socket_path_.string();
    if (text.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 ||
        ::bind(listen_fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 16) != 0)
        throw std::runtime_error("cannot listen on " + text);
    server_ = ::fork();
    if (server_ < 0)
        throw std::runtime_error("cannot fork the raw server");
    // serve() does not return, which keeps the child out of the benchmark code that its parent
    // goes on to run.
    if (server_ == 0)
        serve();
}

RawPingPongServer::~RawPingPongServer()
{
    ::kill(server_, SIGKILL);
    // Waiting reaps the killed child, so it does not stay behind as a zombie.
    int status = 0;
    ::waitpid(server_, &status, 0);
    ::close(listen_fd_);
    // Closing a Unix socket leaves its file in place, and a later bind to the same path would
    // fail.
    std::filesystem::remove(socket_path_);
}

void RawPingPongServer::serve()
{
    // One client at a time is all the baseline needs; the parent ends us.
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        RawSocket client(fd);
        while (client.receive_frame() && client.send(reply_)) {
        }
    }
}

RawPingPongClient::RawPingPongClient(const std::filesystem::path &socket_path) : socket_(socket_path.string(), 0)
{
    if (!socket_.is_open())
        throw std::runtime_error("cannot connect to " + socket_path.string());
}

bool RawPingPongClient::round_trip(const std::vector<uint8_t> &request)
{
    return socket_.send(request) && socket_.receive_frame();
}
