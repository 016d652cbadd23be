#include "devices/host/ethtool_messages.h"

#include <algorithm>
#include <cstring>

#include <linux/ethtool.h>
#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>

#include "devices/host/ethtool_request.h"
#include "devices/host/linkstate_messages.h"
#include "devices/host/netlink_builder.h"

namespace {

// 128 bits make 4 words; a size that is no multiple of 32 would lose its last bits here.
constexpr size_t kBitsetWords = LinkModeBits().size() / 32;

// Bit 37, for example, lands in word 1 as bit 5. The words are in host byte order, as netlink bit
// sets expect.
void put_words(NetlinkBuilder &message, uint16_t type, const LinkModeBits &bits)
{
    uint32_t words[kBitsetWords] = {};
    for (size_t bit = 0; bit < bits.size(); ++bit)
        if (bits[bit])
            words[bit / 32] |= 1u << (bit % 32);
    message.put(type, {reinterpret_cast<const uint8_t *>(words), sizeof words});
}

// Bits past `count` stay false. `size` is the sender's bit count and may be smaller or larger than
// LinkModeBits, so the smallest of three limits wins: size 92 with 12 bytes gives min(92, 96, 128)
// = 92, with 10 bytes min(92, 64, 128) = 64.
LinkModeBits read_words(std::span<const uint8_t> bytes, uint32_t size)
{
    LinkModeBits bits;
    // Whole words only: a value cut inside a word ends before it.
    const size_t count = std::min<size_t>({size, bytes.size() / 4 * 32, bits.size()});
    for (size_t bit = 0; bit < count; ++bit) {
        uint32_t word = 0;
        std::memcpy(&word, bytes.data() + (bit / 32) * 4, sizeof word);
        bits[bit] = (word >> (bit % 32)) & 1u;
    }
    return bits;
}

// A bit set in the compact form (size, value words, mask words) or the
// verbose one (a list of bits by index, each with a value flag).
void read_bitset(const nlattr *nest, LinkModeBits &value, LinkModeBits &mask)
{
    // Both outputs are left untouched when the nest holds neither form, so the caller passes them
    // in cleared.
    const AttributeTable set(nest, ETHTOOL_A_BITSET_MAX);
    if (const auto size = set.u32(ETHTOOL_A_BITSET_SIZE); size && set.has(ETHTOOL_A_BITSET_VALUE)) {
        value = read_words(set.bytes(ETHTOOL_A_BITSET_VALUE), *size);
        // Without mask words, the bits that are set also count as the mask.
        mask = set.has(ETHTOOL_A_BITSET_MASK) ? read_words(set.bytes(ETHTOOL_A_BITSET_MASK), *size) : value;
        return;
    }
    const nlattr *bits = set.get(ETHTOOL_A_BITSET_BITS);
    if (!bits)
        return;
    for (const nlattr *entry : nested_list(bits)) {
        const AttributeTable bit(entry, ETHTOOL_A_BITSET_BIT_MAX);
        const auto index = bit.u32(ETHTOOL_A_BITSET_BIT_INDEX);
        // A bit number of 128 or more has no place in LinkModeBits; indexing with it would be
        // undefined.
        if (!index || *index >= value.size())
            continue;
        mask[*index] = true;
        // With NOMASK, being listed is itself the value; otherwise an entry without the value flag
        // is a bit named in the mask but off.
        value[*index] = set.has(ETHTOOL_A_BITSET_NOMASK) || bit.has(ETHTOOL_A_BITSET_BIT_VALUE);
    }
}

}  // namespace

NetlinkMessage build_family_request(std::string_view family_name)
{
    NetlinkBuilder message = genl_message(GENL_ID_CTRL, CTRL_CMD_GETFAMILY, NLM_F_REQUEST | NLM_F_ACK);
    message.put_string(CTRL_ATTR_FAMILY_NAME, family_name);
    return message.finish();
}

std::optional<uint16_t> parse_family_id(const NetlinkMessage &reply)
{
    // An error or acknowledgement carries NLMSG_ERROR as its type and so is not mistaken for the
    // controller's answer.
    const nlmsghdr *header = message_header(reply, sizeof(genlmsghdr));
    if (!header || header->nlmsg_type != GENL_ID_CTRL)
        return std::nullopt;
    return AttributeTable(header, sizeof(genlmsghdr), CTRL_ATTR_MAX).u16(CTRL_ATTR_FAMILY_ID);
}

NetlinkMessage build_linkmodes_get(uint16_t family, uint32_t ifindex)
{
    NetlinkBuilder message = genl_message(family, ETHTOOL_MSG_LINKMODES_GET, NLM_F_REQUEST);
    put_ethtool_header(message, ETHTOOL_A_LINKMODES_HEADER, ifindex);
    return message.finish();
}

NetlinkMessage build_linkstate_get(uint16_t family, uint32_t ifindex)
{
    NetlinkBuilder message = genl_message(family, ETHTOOL_MSG_LINKSTATE_GET, NLM_F_REQUEST);
    put_ethtool_header(message, ETHTOOL_A_LINKSTATE_HEADER, ifindex);
    return message.finish();
}

NetlinkMessage build_linkmodes_set(uint16_t family, uint32_t ifindex, const LinkModesRequest &request)
{
    NetlinkBuilder message = genl_message(family, ETHTOOL_MSG_LINKMODES_SET, NLM_F_REQUEST | NLM_F_ACK);
    put_ethtool_header(message, ETHTOOL_A_LINKMODES_HEADER, ifindex);
    message.put_u8(ETHTOOL_A_LINKMODES_AUTONEG, request.autoneg ? AUTONEG_ENABLE : AUTONEG_DISABLE);
    // An empty mask leaves the bit set out, so the request names no advertised modes to change.
    if (request.advertise_mask.any()) {
        const size_t ours = message.begin_nest(ETHTOOL_A_LINKMODES_OURS);
        message.put_u32(ETHTOOL_A_BITSET_SIZE, static_cast<uint32_t>(LinkModeBits().size()));
        put_words(message, ETHTOOL_A_BITSET_VALUE, request.advertise & request.advertise_mask);
        put_words(message, ETHTOOL_A_BITSET_MASK, request.advertise_mask);
        message.end_nest(ours);
    }
    // With auto-negotiation on, the advertised bits carry the choice, and `speed` and `duplex` of
    // the request are ignored.
    if (!request.autoneg) {
        message.put_u32(ETHTOOL_A_LINKMODES_SPEED, request.speed);
        message.put_u8(ETHTOOL_A_LINKMODES_DUPLEX, request.duplex);
    }
    if (request.leader_config)
        message.put_u8(ETHTOOL_A_LINKMODES_MASTER_SLAVE_CFG, *request.leader_config);
    return message.finish();
}

std::optional<LinkModesInfo> parse_linkmodes(const NetlinkMessage &message)
{
    const nlmsghdr *header = genl_message_of(message, ETHTOOL_MSG_LINKMODES_GET_REPLY);
    if (!header)
        header = genl_message_of(message, ETHTOOL_MSG_LINKMODES_SET);
    if (!header)
        return std::nullopt;
    const AttributeTable table(header, sizeof(genlmsghdr), ETHTOOL_A_LINKMODES_MAX);
    if (!table.has(ETHTOOL_A_LINKMODES_HEADER))
        return std::nullopt;
    LinkModesInfo info;
    info.autoneg = table.u8(ETHTOOL_A_LINKMODES_AUTONEG).value_or(AUTONEG_DISABLE) == AUTONEG_ENABLE;
    read_bitset(table.get(ETHTOOL_A_LINKMODES_OURS), info.advertised, info.supported);
    info.speed = table.u32(ETHTOOL_A_LINKMODES_SPEED).value_or(SPEED_UNKNOWN);
    info.duplex = table.u8(ETHTOOL_A_LINKMODES_DUPLEX).value_or(DUPLEX_UNKNOWN);
    info.leader_config = table.u8(ETHTOOL_A_LINKMODES_MASTER_SLAVE_CFG).value_or(MASTER_SLAVE_CFG_UNSUPPORTED);
    info.leader_state = table.u8(ETHTOOL_A_LINKMODES_MASTER_SLAVE_STATE).value_or(MASTER_SLAVE_STATE_UNSUPPORTED);
    return info;
}

std::optional<bool> parse_linkstate(const NetlinkMessage &message)
{
    const auto info = parse_linkstate_info(message);
    return info ? info->link : std::nullopt;
}
