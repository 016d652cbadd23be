/*
 * Splits raw bytes into whole netlink messages and indexes a message's attributes by type. Two
 * walks check the claimed lengths: whole_message_length for messages, attributes_in for
 * attributes, whether these follow a family header or fill a nest. The tables and nested_list work
 * on what attributes_in accepted. Messages and attributes are handed out as views into the
 * caller's bytes, which must outlive them and the table; only numbers and strings are copied out.
 */
#include "devices/host/netlink_attributes.h"

#include <algorithm>
#include <cstring>

namespace {

// The first message's length when `bytes` begin with a whole one; 0 otherwise.
// Compared unsigned: a length read as a negative int must not pass.
size_t whole_message_length(std::span<const uint8_t> bytes)
{
    if (bytes.size() < sizeof(nlmsghdr))
        return 0;
    nlmsghdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > bytes.size())
        return 0;
    return header.nlmsg_len;
}

// The attributes laid out in `area`, each one whole inside it.
std::vector<const nlattr *> attributes_in(std::span<const uint8_t> area)
{
    std::vector<const nlattr *> found;
    size_t offset = 0;
    // When the last attribute lacks its padding, offset ends past the area (an attribute of length
    // 5 in 5 bytes gives offset 8); this test then ends the loop before the subtraction below
    // could wrap.
    while (offset + sizeof(nlattr) <= area.size()) {
        const auto *attribute = reinterpret_cast<const nlattr *>(area.data() + offset);
        // A length below the 4-byte header must end the walk: zero, for one, would never advance
        // offset.
        if (attribute->nla_len < sizeof(nlattr) || attribute->nla_len > area.size() - offset)
            break;
        found.push_back(attribute);
        offset += NLA_ALIGN(attribute->nla_len);
    }
    return found;
}

}  // namespace

std::vector<std::span<const uint8_t>> messages_in(std::span<const uint8_t> bytes)
{
    std::vector<std::span<const uint8_t>> messages;
    while (const size_t length = whole_message_length(bytes)) {
        messages.push_back(bytes.first(length));
        // The last message may come without its padding: length 18 aligns to 20, and the minimum
        // keeps subspan within the 18 bytes there are.
        bytes = bytes.subspan(std::min<size_t>(NLMSG_ALIGN(length), bytes.size()));
    }
    return messages;
}

const nlmsghdr *message_header(std::span<const uint8_t> bytes, size_t family_header)
{
    const size_t length = whole_message_length(bytes);
    if (length == 0 || length < NLMSG_HDRLEN + NLMSG_ALIGN(family_header))
        return nullptr;
    return reinterpret_cast<const nlmsghdr *>(bytes.data());
}

uint16_t attribute_type(const nlattr *attribute)
{
    return attribute->nla_type & NLA_TYPE_MASK;
}

std::span<const uint8_t> attribute_payload(const nlattr *attribute)
{
    return {reinterpret_cast<const uint8_t *>(attribute) + NLA_HDRLEN, size_t{attribute->nla_len} - NLA_HDRLEN};
}

std::string attribute_string(const nlattr *attribute)
{
    const auto payload = attribute_payload(attribute);
    const auto *text = reinterpret_cast<const char *>(payload.data());
    return std::string(text, strnlen(text, payload.size()));
}

std::vector<const nlattr *> nested_list(const nlattr *nest)
{
    return nest ? attributes_in(attribute_payload(nest)) : std::vector<const nlattr *>{};
}

AttributeTable::AttributeTable(const nlmsghdr *message, size_t family_header, uint16_t max) : slots_(max + 1u, nullptr)
{
    if (!message)
        return;
    // message_header has already required this many bytes for the same family header, so the
    // subtraction below cannot wrap; for a 16-byte family header start is 32.
    const size_t start = NLMSG_HDRLEN + NLMSG_ALIGN(family_header);
    collect({reinterpret_cast<const uint8_t *>(message) + start, message->nlmsg_len - start});
}

AttributeTable::AttributeTable(const nlattr *nest, uint16_t max) : slots_(max + 1u, nullptr)
{
    if (nest)
        collect(attribute_payload(nest));
}

void AttributeTable::collect(std::span<const uint8_t> area)
{
    for (const nlattr *attribute : attributes_in(area)) {
        const uint16_t type = attribute_type(attribute);
        if (type < slots_.size() && !slots_[type])
            slots_[type] = attribute;
    }
}

// An absent attribute arrives as an empty payload and fails the same size test. A longer payload
// passes, and only its first bytes are read, in host byte order.
template <typename Number>
std::optional<Number> AttributeTable::number(uint16_t type) const
{
    const auto payload = bytes(type);
    if (payload.size() < sizeof(Number))
        return std::nullopt;
    Number value;
    std::memcpy(&value, payload.data(), sizeof value);
    return value;
}

std::optional<uint8_t> AttributeTable::u8(uint16_t type) const
{
    return number<uint8_t>(type);
}

std::optional<uint16_t> AttributeTable::u16(uint16_t type) const
{
    return number<uint16_t>(type);
}

std::optional<uint32_t> AttributeTable::u32(uint16_t type) const
{
    return number<uint32_t>(type);
}

std::optional<std::string> AttributeTable::string(uint16_t type) const
{
    const nlattr *attribute = get(type);
    if (!attribute)
        return std::nullopt;
    return attribute_string(attribute);
}

// An absent attribute and one with an empty payload look alike here; has() tells them apart.
std::span<const uint8_t> AttributeTable::bytes(uint16_t type) const
{
    const nlattr *attribute = get(type);
    if (!attribute)
        return {};
    return attribute_payload(attribute);
}
