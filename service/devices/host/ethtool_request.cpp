#include "devices/host/ethtool_request.h"

#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>

NetlinkBuilder genl_message(uint16_t family, uint8_t command, uint16_t flags)
{
    NetlinkBuilder message(family, flags);
    if (auto *genl = message.family_header<genlmsghdr>()) {
        genl->cmd = command;
        genl->version = 1;
    }
    return message;
}

void put_ethtool_header(NetlinkBuilder &message, uint16_t type, uint32_t ifindex, uint32_t flags)
{
    const size_t nest = message.begin_nest(type);
    message.put_u32(ETHTOOL_A_HEADER_DEV_INDEX, ifindex);
    message.put_u32(ETHTOOL_A_HEADER_FLAGS, ETHTOOL_FLAG_COMPACT_BITSETS | flags);
    message.end_nest(nest);
}

const nlmsghdr *genl_message_of(const NetlinkMessage &message, uint8_t command)
{
    // message_header found room for the generic-netlink header.
    const nlmsghdr *header = message_header(message, sizeof(genlmsghdr));
    if (!header || reinterpret_cast<const genlmsghdr *>(reinterpret_cast<const uint8_t *>(header) + NLMSG_HDRLEN)->cmd != command)
        return nullptr;
    return header;
}

std::optional<uint32_t> ethtool_header_ifindex(const nlmsghdr *message, uint16_t header_type)
{
    // Every ethtool message's header nest is attribute 1; the table only needs room for it.
    const AttributeTable table(message, sizeof(genlmsghdr), header_type);
    return AttributeTable(table.get(header_type), ETHTOOL_A_HEADER_MAX).u32(ETHTOOL_A_HEADER_DEV_INDEX);
}

std::optional<std::vector<uint32_t>> parse_family_commands(const NetlinkMessage &reply)
{
    const nlmsghdr *header = message_header(reply, sizeof(genlmsghdr));
    if (!header || header->nlmsg_type != GENL_ID_CTRL)
        return std::nullopt;
    const AttributeTable table(header, sizeof(genlmsghdr), CTRL_ATTR_MAX);
    if (!table.has(CTRL_ATTR_FAMILY_ID))
        return std::nullopt;
    std::vector<uint32_t> commands;
    for (const nlattr *operation : nested_list(table.get(CTRL_ATTR_OPS)))
        if (const auto id = AttributeTable(operation, CTRL_ATTR_OP_MAX).u32(CTRL_ATTR_OP_ID))
            commands.push_back(*id);
    return commands;
}
