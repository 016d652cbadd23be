// The kernel's answer to a request that asked for one, or to one it refused
// (NLMSG_ERROR): the error, and with it the kernel's own explanation when it
// gives one (the extended acknowledgement's message, which the socket asks
// for). Pure: bytes in, values out.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "devices/host/netlink_attributes.h"

struct NetlinkAck {
    int error = 0;        // an errno; 0: the request was done
    std::string message;  // the kernel's explanation; empty when none came
    bool operator==(const NetlinkAck &) const = default;
};

// An NLMSG_ERROR message; none when it is not one or is cut short.
std::optional<NetlinkAck> parse_ack(std::span<const uint8_t> message);
