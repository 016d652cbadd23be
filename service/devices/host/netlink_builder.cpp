/*
 * Writes one netlink message front to back into a zero-filled buffer that never grows. The
 * header's own nlmsg_len doubles as the write position, so append moves both at once. The family
 * header, attributes and nests all take their room from append, and once full_ is set it stays
 * set. finish() moves the buffer out, so the builder must not be used after it.
 */
#include "devices/host/netlink_builder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// An attribute's length, nests included, is 16 bits wide.
constexpr size_t kMaxAttribute = std::numeric_limits<uint16_t>::max();

}  // namespace

NetlinkBuilder::NetlinkBuilder(uint16_t type, uint16_t flags, size_t capacity)
    : bytes_(std::max<size_t>(capacity, NLMSG_HDRLEN), 0)
{
    auto *header = reinterpret_cast<nlmsghdr *>(bytes_.data());
    header->nlmsg_len = NLMSG_HDRLEN;
    header->nlmsg_type = type;
    header->nlmsg_flags = flags;
}

uint32_t NetlinkBuilder::length() const
{
    return reinterpret_cast<const nlmsghdr *>(bytes_.data())->nlmsg_len;
}

void NetlinkBuilder::set_length(uint32_t length)
{
    reinterpret_cast<nlmsghdr *>(bytes_.data())->nlmsg_len = length;
}

void *NetlinkBuilder::append(size_t size)
{
    // Room is taken with padding: a 5-byte payload makes a 9-byte attribute that occupies 12,
    // while put records 9 in nla_len. The padding is still zero from the constructor.
    const size_t padded = NLMSG_ALIGN(size);
    if (full_ || padded > bytes_.size() - length()) {
        full_ = true;
        return nullptr;
    }
    void *start = bytes_.data() + length();
    set_length(static_cast<uint32_t>(length() + padded));
    return start;
}

void NetlinkBuilder::put(uint16_t type, std::span<const uint8_t> payload)
{
    // At most 65531 bytes: with the 4-byte header, more would wrap nla_len.
    if (payload.size() > kMaxAttribute - NLA_HDRLEN) {
        full_ = true;
        return;
    }
    auto *attribute = static_cast<nlattr *>(append(NLA_HDRLEN + payload.size()));
    if (!attribute)
        return;
    attribute->nla_len = static_cast<uint16_t>(NLA_HDRLEN + payload.size());
    attribute->nla_type = type;
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!payload.empty())
        std::memcpy(reinterpret_cast<uint8_t *>(attribute) + NLA_HDRLEN, payload.data(), payload.size());
}

void NetlinkBuilder::put_u8(uint16_t type, uint8_t value)
{
    put(type, {&value, sizeof value});
}

void NetlinkBuilder::put_u16(uint16_t type, uint16_t value)
{
    put(type, {reinterpret_cast<const uint8_t *>(&value), sizeof value});
}

void NetlinkBuilder::put_u32(uint16_t type, uint32_t value)
{
    put(type, {reinterpret_cast<const uint8_t *>(&value), sizeof value});
}

void NetlinkBuilder::put_string(uint16_t type, std::string_view text)
{
    std::vector<uint8_t> terminated(text.begin(), text.end());
    terminated.push_back(0);
    put(type, terminated);
}

size_t NetlinkBuilder::begin_nest(uint16_t type)
{
    const size_t mark = length();
    if (auto *nest = static_cast<nlattr *>(append(NLA_HDRLEN)))
        nest->nla_type = NLA_F_NESTED | type;
    return mark;
}

void NetlinkBuilder::end_nest(size_t mark)
{
    if (full_)
        return;
    // Counts the nest's own header and its children's padding: 4 plus a 9-byte attribute padded to
    // 12 gives 16. Whatever was put before this call is counted, so end the nest before putting
    // what follows it.
    const size_t size = length() - mark;
    if (size > kMaxAttribute) {
        full_ = true;
        return;
    }
    reinterpret_cast<nlattr *>(bytes_.data() + mark)->nla_len = static_cast<uint16_t>(size);
}

NetlinkMessage NetlinkBuilder::finish()
{
    if (full_)
        return {};
    bytes_.resize(length());
    return std::move(bytes_);
}
