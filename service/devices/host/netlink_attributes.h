// Reading netlink messages through attribute tables: a message's attributes
// are collected by type once, then read with their sizes checked, never by
// hand-counted offsets. Pure: bytes in, values out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <linux/netlink.h>

// One netlink message as it travels: header, family header, attributes.
using NetlinkMessage = std::vector<uint8_t>;

// The message's header when `bytes` holds one whole message with at least
// `family_header` bytes after the netlink header; null otherwise.
const nlmsghdr *message_header(const NetlinkMessage &bytes, size_t family_header);

// Every attribute nested in `nest`, in order (for lists of repeated types).
std::vector<const nlattr *> nested_list(const nlattr *nest);

// Attributes by type; a type above `max`, or a repeated one past the first, is ignored.
class AttributeTable {
public:
    // The attributes after a message's family header.
    AttributeTable(const nlmsghdr *message, size_t family_header, uint16_t max);
    // The attributes nested in `nest` (none when nest is null).
    AttributeTable(const nlattr *nest, uint16_t max);

    const nlattr *get(uint16_t type) const { return type < slots_.size() ? slots_[type] : nullptr; }
    bool has(uint16_t type) const { return get(type) != nullptr; }
    std::optional<uint8_t> u8(uint16_t type) const;
    std::optional<uint16_t> u16(uint16_t type) const;
    std::optional<uint32_t> u32(uint16_t type) const;
    // A NUL-terminated string attribute, without its terminator.
    std::optional<std::string> string(uint16_t type) const;
    std::span<const uint8_t> bytes(uint16_t type) const;

private:
    void collect(const nlattr *attribute);
    std::vector<const nlattr *> slots_;
};
