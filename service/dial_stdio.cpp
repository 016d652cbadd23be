#include "dial_stdio.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "protocol/socket_path.h"

namespace {

constexpr int kNoService = 69;  // EX_UNAVAILABLE; the client's ssh reports it

bool write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies what is there from `from` to `to`; false at end of input or on failure.
bool copy_some(int from, int to)
{
    char buffer[65536];
    ssize_t n;
    do {
        n = ::read(from, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    return n > 0 && write_all(to, buffer, static_cast<size_t>(n));
}

int connect_to(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

bool is_dial_stdio_request(int argc, char **argv)
{
    return argc >= 2 && std::string_view(argv[1]) == "--dial-stdio";
}

int run_dial_stdio(int argc, char **argv)
{
    std::string path;
    if (argc == 4 && std::string_view(argv[2]) == "--socket" && argv[3][0] == '/') {
        path = argv[3];
    } else if (argc != 2) {
        std::fprintf(stderr, "pellion-service: usage: pellion-service --dial-stdio [--socket /PATH]\n");
        return 2;
    } else {
        path = protocol::client_socket_path(std::getenv("PELLION_SERVICE_SOCKET"), std::getenv("XDG_RUNTIME_DIR"),
                                            ::getuid(), [](const std::string &candidate) {
                                                struct stat info {};
                                                return ::stat(candidate.c_str(), &info) == 0 &&
                                                       S_ISSOCK(info.st_mode);
                                            });
    }
    const int service = connect_to(path);
    if (service < 0) {
        std::fprintf(stderr, "pellion-service --dial-stdio: no service answers at %s (%s)\n", path.c_str(),
                     std::strerror(errno));
        return kNoService;
    }
    // The far end of a pipe that vanished ends the bridge, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    bool input_open = true;
    for (;;) {
        pollfd entries[2] = {{service, POLLIN, 0}, {STDIN_FILENO, static_cast<short>(input_open ? POLLIN : 0), 0}};
        if (::poll(entries, input_open ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (entries[0].revents != 0 && !copy_some(service, STDOUT_FILENO))
            break;  // the service closed (or the client's side of the pipe is gone)
        if (input_open && entries[1].revents != 0 && !copy_some(STDIN_FILENO, service)) {
            // The client is done: let the service see it, and pass on what it still says.
            input_open = false;
            ::shutdown(service, SHUT_WR);
        }
    }
    ::close(service);
    return 0;
}
