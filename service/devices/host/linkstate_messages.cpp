#include "devices/host/linkstate_messages.h"

#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>

#include "devices/host/ethtool_request.h"
#include "devices/host/kernel_constants_ethtool.h"

NetlinkMessage build_linkstate_diagnostics_get(uint16_t family, uint32_t ifindex)
{
    NetlinkBuilder message = genl_message(family, ETHTOOL_MSG_LINKSTATE_GET, NLM_F_REQUEST);
    put_ethtool_header(message, ETHTOOL_A_LINKSTATE_HEADER, ifindex, ETHTOOL_FLAG_STATS);
    return message.finish();
}

std::optional<LinkStateInfo> parse_linkstate_info(const NetlinkMessage &message)
{
    const nlmsghdr *header = genl_message_of(message, ETHTOOL_MSG_LINKSTATE_GET_REPLY);
    if (!header)
        return std::nullopt;
    const AttributeTable table(header, sizeof(genlmsghdr), kernel::kLinkStateMax);
    LinkStateInfo info;
    if (const auto link = table.u8(ETHTOOL_A_LINKSTATE_LINK))
        info.link = *link != 0;
    info.sqi = table.u32(ETHTOOL_A_LINKSTATE_SQI);
    info.sqi_max = table.u32(ETHTOOL_A_LINKSTATE_SQI_MAX);
    info.ext_state = table.u8(ETHTOOL_A_LINKSTATE_EXT_STATE);
    info.ext_substate = table.u8(ETHTOOL_A_LINKSTATE_EXT_SUBSTATE);
    info.ext_down_count = table.u32(kernel::kLinkStateExtDownCount);
    return info;
}
