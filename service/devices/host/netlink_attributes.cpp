#include "devices/host/netlink_attributes.h"

#include <cstring>

#include <libmnl/libmnl.h>

const nlmsghdr *message_header(const NetlinkMessage &bytes, size_t family_header)
{
    if (bytes.size() < sizeof(nlmsghdr))
        return nullptr;
    const auto *message = reinterpret_cast<const nlmsghdr *>(bytes.data());
    if (!mnl_nlmsg_ok(message, static_cast<int>(bytes.size())))
        return nullptr;
    if (message->nlmsg_len < MNL_NLMSG_HDRLEN + MNL_ALIGN(family_header))
        return nullptr;
    return message;
}

namespace {
int collect_one(const nlattr *attribute, void *table)
{
    static_cast<std::vector<const nlattr *> *>(table)->push_back(attribute);
    return MNL_CB_OK;
}
}  // namespace

std::vector<const nlattr *> nested_list(const nlattr *nest)
{
    std::vector<const nlattr *> found;
    if (nest && mnl_attr_get_payload_len(nest) > 0)
        mnl_attr_parse_nested(nest, collect_one, &found);
    return found;
}

AttributeTable::AttributeTable(const nlmsghdr *message, size_t family_header, uint16_t max) : slots_(max + 1u, nullptr)
{
    if (!message)
        return;
    std::vector<const nlattr *> found;
    mnl_attr_parse(message, static_cast<unsigned>(family_header), collect_one, &found);
    for (const nlattr *attribute : found)
        collect(attribute);
}

AttributeTable::AttributeTable(const nlattr *nest, uint16_t max) : slots_(max + 1u, nullptr)
{
    if (!nest || mnl_attr_get_payload_len(nest) == 0)
        return;
    std::vector<const nlattr *> found;
    mnl_attr_parse_nested(nest, collect_one, &found);
    for (const nlattr *attribute : found)
        collect(attribute);
}

void AttributeTable::collect(const nlattr *attribute)
{
    const uint16_t type = mnl_attr_get_type(attribute);
    if (type < slots_.size() && !slots_[type])
        slots_[type] = attribute;
}

std::optional<uint8_t> AttributeTable::u8(uint16_t type) const
{
    const nlattr *attribute = get(type);
    if (!attribute || mnl_attr_validate(attribute, MNL_TYPE_U8) < 0)
        return std::nullopt;
    return mnl_attr_get_u8(attribute);
}

std::optional<uint16_t> AttributeTable::u16(uint16_t type) const
{
    const nlattr *attribute = get(type);
    if (!attribute || mnl_attr_validate(attribute, MNL_TYPE_U16) < 0)
        return std::nullopt;
    return mnl_attr_get_u16(attribute);
}

std::optional<uint32_t> AttributeTable::u32(uint16_t type) const
{
    const nlattr *attribute = get(type);
    if (!attribute || mnl_attr_validate(attribute, MNL_TYPE_U32) < 0)
        return std::nullopt;
    return mnl_attr_get_u32(attribute);
}

std::optional<std::string> AttributeTable::string(uint16_t type) const
{
    const nlattr *attribute = get(type);
    if (!attribute)
        return std::nullopt;
    const auto *text = static_cast<const char *>(mnl_attr_get_payload(attribute));
    const size_t length = mnl_attr_get_payload_len(attribute);
    // Stop at the terminator; an unterminated string is taken as far as it goes.
    return std::string(text, strnlen(text, length));
}

std::span<const uint8_t> AttributeTable::bytes(uint16_t type) const
{
    const nlattr *attribute = get(type);
    if (!attribute)
        return {};
    return {static_cast<const uint8_t *>(mnl_attr_get_payload(attribute)), mnl_attr_get_payload_len(attribute)};
}
