#include "devices/host/netlink_socket.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/time.h>

#include <libmnl/libmnl.h>

#include "devices/host/netlink_ack.h"

NetlinkSocket::~NetlinkSocket()
{
    if (socket_)
        mnl_socket_close(socket_);
}

// Bytes the kernel may hold for a notification socket: thousands of link notifications.
constexpr int kNotificationBuffer = 4 * 1024 * 1024;

int NetlinkSocket::open(int bus, unsigned groups)
{
    socket_ = mnl_socket_open2(bus, SOCK_CLOEXEC | (groups ? SOCK_NONBLOCK : 0));
    if (!socket_)
        return errno;
    if (mnl_socket_bind(socket_, groups, MNL_SOCKET_AUTOPID) < 0)
        return errno;
    port_ = mnl_socket_get_portid(socket_);
    int on = 1;
    // Extended acknowledgements carry the kernel's reason; asking is harmless where unsupported.
    mnl_socket_setsockopt(socket_, NETLINK_EXT_ACK, &on, sizeof on);
    if (!groups) {
        const timeval timeout{2, 0};
        ::setsockopt(mnl_socket_get_fd(socket_), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    } else {
        // Room for a burst of notifications, so fewer are lost (each loss costs
        // a listing of every link); beyond the system's limit where allowed.
        const int size = kNotificationBuffer;
        if (::setsockopt(mnl_socket_get_fd(socket_), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            ::setsockopt(mnl_socket_get_fd(socket_), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    return 0;
}

int NetlinkSocket::fd() const
{
    return socket_ ? mnl_socket_get_fd(socket_) : -1;
}

NetlinkAck NetlinkSocket::request(NetlinkMessage request, std::vector<NetlinkMessage> &replies)
{
    replies.clear();
    if (!socket_)
        return {EBADF, {}};
    // A request that did not fit its buffer is never sent cut.
    if (request.size() < sizeof(nlmsghdr))
        return {EMSGSIZE, {}};
    auto *header = reinterpret_cast<nlmsghdr *>(request.data());
    const uint32_t sequence = sequence_++;
    header->nlmsg_seq = sequence;
    header->nlmsg_pid = 0;
    // A request without an acknowledgement ends with its one reply (or the
    // dump's end, or an error).
    const bool acknowledged = (header->nlmsg_flags & NLM_F_ACK) != 0;
    if (mnl_socket_sendto(socket_, request.data(), request.size()) < 0)
        return {errno, {}};
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = mnl_socket_recvfrom(socket_, buffer.data(), buffer.size());
        if (got < 0)
            return {errno == EAGAIN ? ETIMEDOUT : errno, {}};
        for (const auto bytes : messages_in({buffer.data(), static_cast<size_t>(got)})) {
            const auto *message = reinterpret_cast<const nlmsghdr *>(bytes.data());
            // Replies to an earlier request that timed out are not ours.
            if (message->nlmsg_seq != sequence || !mnl_nlmsg_portid_ok(message, port_))
                continue;
            if (message->nlmsg_type == NLMSG_ERROR) {
                const auto ack = parse_ack(bytes);
                if (!ack)
                    return {EPROTO, {}};
                // An explanation matters only with a refusal.
                return ack->error ? *ack : NetlinkAck{};
            }
            if (message->nlmsg_type == NLMSG_DONE)
                return {};
            if (message->nlmsg_type == NLMSG_NOOP)
                continue;
            replies.emplace_back(bytes.begin(), bytes.end());
            if (!acknowledged && !(message->nlmsg_flags & NLM_F_MULTI))
                return {};
        }
    }
}

// A burst of this many reads is far more than link changes of a bench
// bring; past it the interfaces are read again instead.
constexpr size_t kDrainReads = 4096;

bool NetlinkSocket::drain(std::vector<NetlinkMessage> &notifications)
{
    notifications.clear();
    if (!socket_)
        return false;
    bool lost = false;
    std::vector<uint8_t> buffer(64 * 1024);
    for (size_t reads = 0;; ++reads) {
        if (reads == kDrainReads)
            return true;  // more keep coming: what is left counts as lost
        const ssize_t got = ::recv(mnl_socket_get_fd(socket_), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0 && errno == ENOBUFS) {
            lost = true;
            continue;
        }
        if (got <= 0)
            return lost;
        for (const auto bytes : messages_in({buffer.data(), static_cast<size_t>(got)}))
            notifications.emplace_back(bytes.begin(), bytes.end());
    }
}
