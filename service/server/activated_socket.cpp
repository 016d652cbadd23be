/*
 * Decides from the environment and the descriptor itself whether this process was started with a
 * listening socket. The environment gives a count first; exactly one descriptor is then checked
 * for family, type and listening state, and only after that are its flags changed. `fd` is written
 * only on adoption, and `error` only on refusal.
 */
#include "server/activated_socket.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The first passed descriptor (SD_LISTEN_FDS_START).
constexpr int kFirstPassedFd = 3;

// from_chars accepts no leading space or plus sign, and `stop == end` rules out trailing text: "3"
// passes, while "3x", "-1" and an empty or null text fail.
bool parse_number(const char *text, long &value)
{
    if (!text || !*text)
        return false;
    const char *end = text + std::strlen(text);
    const auto [stop, failure] = std::from_chars(text, end, value);
    return failure == std::errc() && stop == end && value >= 0;
}

// The -1 for a failed call matches none of the values the caller expects, so a closed descriptor
// or a plain file is refused by the same comparison.
int socket_option(int fd, int option)
{
    int value = -1;
    socklen_t size = sizeof value;
    return ::getsockopt(fd, SOL_SOCKET, option, &value, &size) == 0 ? value : -1;
}

} // namespace

int passed_descriptor_count(const char *listen_pid, const char *listen_fds, pid_t self)
{
    if (!listen_pid)
        return 0;
    long pid = 0;
    long count = 0;
    if (!parse_number(listen_pid, pid) || !parse_number(listen_fds, count) || count > 1024)
        return -1;
    // For process 40, the pair "40" and "1" gives 1, while "41" and "1" gives 0.
    return pid == self ? static_cast<int>(count) : 0;
}

Activation take_activated_socket(int &fd, std::string &error)
{
    // The count is taken before the variables are cleared, since getenv returns pointers into the
    // environment that unsetenv changes.
    const int count = passed_descriptor_count(std::getenv("LISTEN_PID"), std::getenv("LISTEN_FDS"), ::getpid());
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    if (count == 0)
        return Activation::none;
    if (count != 1) {
        error = count < 0 ? "socket activation: LISTEN_PID or LISTEN_FDS is not a number"
                          : "socket activation: " + std::to_string(count) +
                                " sockets passed; the socket unit must listen on exactly one";
        return Activation::refused;
    }
    const int passed = kFirstPassedFd;
    if (socket_option(passed, SO_DOMAIN) != AF_UNIX || socket_option(passed, SO_TYPE) != SOCK_STREAM ||
        socket_option(passed, SO_ACCEPTCONN) != 1) {
        error = "socket activation: the passed descriptor is not a listening Unix stream socket "
                "(ListenStream= with a path)";
        return Activation::refused;
    }
    // F_SETFL replaces the status flags as a set, so the present ones are read and kept.
    const int flags = ::fcntl(passed, F_GETFL);
    if (flags < 0 || ::fcntl(passed, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(passed, F_SETFD, FD_CLOEXEC) != 0) {
        error = std::string("socket activation: cannot set up the passed socket: ") + std::strerror(errno);
        return Activation::refused;
    }
    fd = passed;
    return Activation::adopted;
}

std::string socket_path_of(int fd)
{
    sockaddr_un address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0 || size <= sizeof(sa_family_t) ||
        address.sun_path[0] == '\0')
        return {};
    // A path may fill sun_path with no terminating zero, hence the bounded length.
    return std::string(address.sun_path, strnlen(address.sun_path, sizeof address.sun_path));
}
