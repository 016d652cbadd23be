#include "devices/host/rtnl_link_messages.h"

#include <cstring>

#include <linux/can/netlink.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include "devices/host/netlink_builder.h"

namespace {

// An rtnetlink link message about interface `index` (0: every interface).
NetlinkBuilder link_message(uint16_t type, uint16_t flags, uint32_t index)
{
    // The two headers take 32 of the 1024 bytes, which leaves room for an alias of up to 988 bytes
    // after its attribute header; a longer one makes finish() return an empty message.
    NetlinkBuilder message(type, flags, 1024);
    if (auto *link = message.family_header<ifinfomsg>()) {
        link->ifi_family = AF_UNSPEC;
        link->ifi_index = static_cast<int>(index);
    }
    return message;
}

std::optional<MacAddress> mac_of(const AttributeTable &table, uint16_t type)
{
    const auto bytes = table.bytes(type);
    // An address of any other length is reported as none rather than cut or padded.
    if (bytes.size() != MacAddress().size())
        return std::nullopt;
    MacAddress mac{};
    std::memcpy(mac.data(), bytes.data(), mac.size());
    return mac;
}

void read_link_info(const nlattr *info_nest, HostLink &link)
{
    const AttributeTable info(info_nest, IFLA_INFO_MAX);
    link.kind = info.string(IFLA_INFO_KIND).value_or("");
    // The meaning of the attribute numbers inside IFLA_INFO_DATA depends on the kind, so they are
    // read as CAN ones only past this test.
    if (link.kind != "can")
        return;
    // A missing nest is a null pointer here and gives an empty table, so the reads below find
    // nothing and need no checks of their own.
    const AttributeTable can(info.get(IFLA_INFO_DATA), IFLA_CAN_MAX);
    if (const auto modes = can.bytes(IFLA_CAN_CTRLMODE); modes.size() == sizeof(can_ctrlmode)) {
        can_ctrlmode ctrl{};
        std::memcpy(&ctrl, modes.data(), sizeof ctrl);
        link.can_modes = ctrl.flags;
    }
    const AttributeTable extended(can.get(IFLA_CAN_CTRLMODE_EXT), IFLA_CAN_CTRLMODE_MAX);
    link.can_supported_modes = extended.u32(IFLA_CAN_CTRLMODE_SUPPORTED);
    link.can = parse_can_info(info.get(IFLA_INFO_DATA), link.flags & IFF_UP);
}

}  // namespace

NetlinkMessage build_link_dump_request()
{
    NetlinkBuilder message = link_message(RTM_GETLINK, NLM_F_REQUEST | NLM_F_DUMP, 0);
    // Statistics are most of a dump's bytes and nothing here reads them.
    message.put_u32(IFLA_EXT_MASK, RTEXT_FILTER_SKIP_STATS);
    return message.finish();
}

NetlinkMessage build_link_get_request(uint32_t index)
{
    // Without NLM_F_ACK, NetlinkSocket::request ends at the single reply instead of waiting for an
    // acknowledgement.
    NetlinkBuilder message = link_message(RTM_GETLINK, NLM_F_REQUEST, index);
    message.put_u32(IFLA_EXT_MASK, RTEXT_FILTER_SKIP_STATS);
    return message.finish();
}

NetlinkMessage build_set_alias_request(uint32_t index, std::string_view alias)
{
    // The acknowledgement is needed: a change that succeeds brings no other reply, and
    // NetlinkSocket::request would wait until its timeout.
    NetlinkBuilder message = link_message(RTM_NEWLINK, NLM_F_REQUEST | NLM_F_ACK, index);
    // Not NUL-terminated: the kernel takes the attribute's length as the
    // alias's, and an empty one clears it.
    message.put(IFLA_IFALIAS, {reinterpret_cast<const uint8_t *>(alias.data()), alias.size()});
    return message.finish();
}

std::optional<HostLink> parse_link_message(const NetlinkMessage &message)
{
    const nlmsghdr *header = message_header(message, sizeof(ifinfomsg));
    if (!header || header->nlmsg_type != RTM_NEWLINK)
        return std::nullopt;
    const auto *info = reinterpret_cast<const ifinfomsg *>(reinterpret_cast<const uint8_t *>(header) + NLMSG_HDRLEN);
    const AttributeTable table(header, sizeof(ifinfomsg), IFLA_MAX);
    HostLink link;
    // Tested before the cast, which would turn -1 into 4294967295.
    if (info->ifi_index <= 0)
        return std::nullopt;
    link.index = static_cast<uint32_t>(info->ifi_index);
    link.hardware_type = info->ifi_type;
    link.flags = info->ifi_flags;
    const auto name = table.string(IFLA_IFNAME);
    if (!name || name->empty())
        return std::nullopt;
    link.name = *name;
    link.alias = table.string(IFLA_IFALIAS).value_or("");
    link.mtu = table.u32(IFLA_MTU).value_or(0);
    link.address = mac_of(table, IFLA_ADDRESS);
    link.permanent_address = mac_of(table, IFLA_PERM_ADDRESS);
    link.parent_bus = table.string(IFLA_PARENT_DEV_BUS_NAME).value_or("");
    link.parent_device = table.string(IFLA_PARENT_DEV_NAME).value_or("");
    // Alternative names repeat one type, of which a table would keep only the first, so this nest
    // is walked as a list.
    if (const nlattr *names = table.get(IFLA_PROP_LIST)) {
        for (const nlattr *entry : nested_list(names))
            if (attribute_type(entry) == IFLA_ALT_IFNAME)
                link.alt_names.push_back(attribute_string(entry));
    }
    // Must come after link.flags is set: the CAN part takes IFF_UP from it.
    read_link_info(table.get(IFLA_LINKINFO), link);
    return link;
}

std::optional<uint32_t> parse_link_removal(const NetlinkMessage &message)
{
    const nlmsghdr *header = message_header(message, sizeof(ifinfomsg));
    if (!header || header->nlmsg_type != RTM_DELLINK)
        return std::nullopt;
    const auto *info = reinterpret_cast<const ifinfomsg *>(reinterpret_cast<const uint8_t *>(header) + NLMSG_HDRLEN);
    if (info->ifi_index <= 0)
        return std::nullopt;
    return static_cast<uint32_t>(info->ifi_index);
}
