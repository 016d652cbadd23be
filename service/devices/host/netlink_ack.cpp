#include "devices/host/netlink_ack.h"

#include <cerrno>
#include <climits>
#include <cstring>

std::optional<NetlinkAck> parse_ack(std::span<const uint8_t> bytes)
{
    const nlmsghdr *header = message_header(bytes, sizeof(nlmsgerr));
    if (!header || header->nlmsg_type != NLMSG_ERROR)
        return std::nullopt;
    nlmsgerr error;
    std::memcpy(&error, bytes.data() + NLMSG_HDRLEN, sizeof error);
    NetlinkAck ack;
    // The kernel sends a negative errno; anything else is not one.
    ack.error = error.error <= 0 && error.error != INT_MIN ? -error.error : EPROTO;
    if (!(header->nlmsg_flags & NLM_F_ACK_TLVS))
        return ack;
    // The explanation follows the echo of the refused request: its header
    // alone when capped, else all of it.
    const size_t echoed = (header->nlmsg_flags & NLM_F_CAPPED) ? sizeof(nlmsghdr) : error.msg.nlmsg_len;
    const size_t before_explanation = sizeof(error.error) + echoed;
    const nlmsghdr *whole = message_header(bytes, before_explanation);
    ack.message = AttributeTable(whole, before_explanation, NLMSGERR_ATTR_MAX).string(NLMSGERR_ATTR_MSG).value_or("");
    return ack;
}
