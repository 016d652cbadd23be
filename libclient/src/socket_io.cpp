/*
 * Does non-blocking I/O on a Unix domain stream socket, sleeping in poll only when the kernel
 * cannot proceed at once. Sending and receiving try the system call first, wait on the deadline if
 * it would block, then try again; connecting waits once and reads the outcome from the socket. The
 * deadline is a fixed end point, so partial progress never extends the time allowed.
 */
#include "socket_io.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Waits for the event; 1 ready, 0 deadline passed, -1 poll failed.
int wait_for(int fd, short events, const Deadline &deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        // The timeout is worked out anew each round, so a signal does not restart the full wait.
        const int ready = ::poll(&entry, 1, deadline.remaining_ms());
        if (ready > 0)
            return 1;
        if (ready == 0)
            return deadline.passed() ? 0 : 1;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

Ttw_status connect_socket(const std::string &path, const Deadline &deadline, int &fd)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its closing zero byte: with Linux's 108 bytes, the longest
    // accepted path has 107.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return TW_STATUS_UNABLE_TO_CONNECT;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // Non-blocking, so connect cannot outlast the deadline; close-on-exec, so programs the host
    // process starts do not inherit the connection.
    const int candidate = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (candidate < 0)
        return TW_STATUS_UNABLE_TO_OPEN_SOCKET;
    int result = ::connect(candidate, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    if (result != 0 && errno == EINPROGRESS) {
        // A local connect rarely waits; when it does, it waits within the deadline.
        int error = 0;
        socklen_t size = sizeof error;
        if (wait_for(candidate, POLLOUT, deadline) != 1) {
            ::close(candidate);
            return TW_STATUS_TIMED_OUT;
        }
        // Becoming writable only says the attempt has ended; SO_ERROR tells whether it succeeded.
        result = (::getsockopt(candidate, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) ? 0 : -1;
    }
    if (result != 0) {
        ::close(candidate);
        return TW_STATUS_UNABLE_TO_CONNECT;
    }
    // Set only on success; from here the caller owns the descriptor and must close it.
    fd = candidate;
    return TW_STATUS_SUCCESS;
}

Ttw_status send_bytes(int fd, std::span<const uint8_t> bytes, const Deadline &deadline)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that could
        // end the host process. After 6 of 10 bytes are taken, the next round offers the last 4.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int ready = wait_for(fd, POLLOUT, deadline);
            if (ready == 0)
                return TW_STATUS_TIMED_OUT;
            if (ready < 0)
                return TW_STATUS_UNKNOWN_NETWORK_ERROR;
            continue;
        }
        return TW_STATUS_SOCKET_WRITE_ERROR;
    }
    return TW_STATUS_SUCCESS;
}

Ttw_status receive_bytes(int fd, std::span<uint8_t> buffer, const Deadline &deadline, size_t &received)
{
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            received = static_cast<size_t>(n);
            return TW_STATUS_SUCCESS;
        }
        // Zero is the peer's orderly close. The buffer must not be empty, since a zero-length read
        // would look the same.
        if (n == 0)
            return TW_STATUS_SOCKET_READ_ERROR;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return TW_STATUS_SOCKET_READ_ERROR;
        const int ready = wait_for(fd, POLLIN, deadline);
        if (ready == 0)
            return TW_STATUS_TIMED_OUT;
        if (ready < 0)
            return TW_STATUS_UNKNOWN_NETWORK_ERROR;
    }
}

bool idle_connection_is_stale(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    // The zero timeout looks without waiting. A quiet connection gives 0; pending data, a hang-up
    // or a failed poll gives non-zero and counts as stale.
    return ::poll(&entry, 1, 0) != 0;
}
