// A netlink socket, the thin layer under the message builders and parsers:
// it numbers requests, sends them and gathers the replies up to the kernel's
// acknowledgement or the end of a dump. It knows no message family.
#pragma once

#include <cstdint>
#include <vector>

#include "devices/host/netlink_ack.h"
#include "devices/host/netlink_attributes.h"

struct mnl_socket;

class NetlinkSocket {
public:
    NetlinkSocket() = default;
    NetlinkSocket(const NetlinkSocket &) = delete;
    NetlinkSocket &operator=(const NetlinkSocket &) = delete;
    ~NetlinkSocket();

    // Opens a socket of `bus` (NETLINK_ROUTE, NETLINK_GENERIC), subscribed to
    // `groups` (a notification socket, which never blocks); 0 or an errno.
    int open(int bus, unsigned groups = 0);

    // Sends `request` and collects its replies (up to the acknowledgement when
    // the request asks for one, else its one reply or the end of a dump). The
    // answer: error 0, or the kernel's errno with its own explanation when it
    // gave one (the extended acknowledgement), or the socket's errno (a kernel
    // that does not answer within 2 s is ETIMEDOUT). An empty request (one
    // that did not fit its buffer) is EMSGSIZE.
    NetlinkAck request(NetlinkMessage request, std::vector<NetlinkMessage> &replies);

    // Reads the notifications waiting now, without waiting, into
    // `notifications`; true when some were lost because too many came. Reads
    // a bounded number: notifications arriving faster than they are read
    // count as lost (the caller reads everything again), never as a wait
    // without end.
    bool drain(std::vector<NetlinkMessage> &notifications);

    int fd() const;

private:
    mnl_socket *socket_ = nullptr;
    uint32_t port_ = 0;
    uint32_t sequence_ = 1;
};
