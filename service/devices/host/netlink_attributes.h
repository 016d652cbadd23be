// Reading netlink messages through attribute tables: a message's attributes
// are collected by type once, then read with their sizes checked, never by
// hand-counted offsets. Pure: bytes in, values out.
//
// Every length the bytes claim is checked here, before anything is read, so
// the parsers above are safe on any bytes: a message whose header claims more
// than the bytes hold, or an attribute that runs past its message or nest, is
// treated as absent (the walk stops at it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <linux/netlink.h>

// One netlink message as it travels: header, family header, attributes.
using NetlinkMessage = std::vector<uint8_t>;

// The whole messages at the start of `bytes` (one datagram as the kernel
// sends it), in order; the split stops at the first header that is cut short
// or claims more than is left.
std::vector<std::span<const uint8_t>> messages_in(std::span<const uint8_t> bytes);

// The message's header when `bytes` holds one whole message with at least
// `family_header` bytes after the netlink header; null otherwise.
const nlmsghdr *message_header(std::span<const uint8_t> bytes, size_t family_header);

// An attribute's type (without the nested and byte-order flags) and its
// payload; only for attributes handed out by the walks here.
uint16_t attribute_type(const nlattr *attribute);
std::span<const uint8_t> attribute_payload(const nlattr *attribute);
// A string payload up to its terminator; an unterminated one is taken as far as it goes.
std::string attribute_string(const nlattr *attribute);

// Every attribute nested in `nest`, in order (for lists of repeated types).
std::vector<const nlattr *> nested_list(const nlattr *nest);

// Attributes by type; a type above `max`, or a repeated one past the first, is ignored.
class AttributeTable {
public:
    // The attributes after a message's family header (none when message is
    // null); `message` comes from message_header with the same family header.
    AttributeTable(const nlmsghdr *message, size_t family_header, uint16_t max);
    // The attributes nested in `nest` (none when nest is null).
    AttributeTable(const nlattr *nest, uint16_t max);

    const nlattr *get(uint16_t type) const { return type < slots_.size() ? slots_[type] : nullptr; }
    bool has(uint16_t type) const { return get(type) != nullptr; }
    // A number attribute; none when absent or shorter than the number.
    std::optional<uint8_t> u8(uint16_t type) const;
    std::optional<uint16_t> u16(uint16_t type) const;
    std::optional<uint32_t> u32(uint16_t type) const;
    // A NUL-terminated string attribute, without its terminator.
    std::optional<std::string> string(uint16_t type) const;
    std::span<const uint8_t> bytes(uint16_t type) const;

private:
    void collect(std::span<const uint8_t> area);
    template <typename Number>
    std::optional<Number> number(uint16_t type) const;
    std::vector<const nlattr *> slots_;
};
