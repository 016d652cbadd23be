// Building one netlink message, of any family: the netlink header, the
// family's own header, then attributes and nests, in a buffer of fixed size.
// Every put checks the room left: one that does not fit marks the message
// full and writes nothing, and a full message finishes empty, so a request
// that could not be built whole is refused rather than cut or overrun. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "devices/host/netlink_attributes.h"

class NetlinkBuilder {
public:
    // A message of `type` with `flags` (NLM_F_*), at most `capacity` bytes.
    NetlinkBuilder(uint16_t type, uint16_t flags, size_t capacity = 4096);

    // The family header (genlmsghdr, ifinfomsg, ...), zeroed, to fill in;
    // call it first. Null when it does not fit.
    template <typename Header>
    Header *family_header()
    {
        return static_cast<Header *>(append(sizeof(Header)));
    }

    void put(uint16_t type, std::span<const uint8_t> payload);
    void put_u8(uint16_t type, uint8_t value);
    void put_u16(uint16_t type, uint16_t value);
    void put_u32(uint16_t type, uint32_t value);
    // The text and a NUL terminator.
    void put_string(uint16_t type, std::string_view text);

    // A nest: the attributes put until end_nest(mark) go inside it.
    size_t begin_nest(uint16_t type);
    void end_nest(size_t mark);

    bool full() const { return full_; }
    // The message as it goes to the socket; empty when something did not fit.
    NetlinkMessage finish();

private:
    // `size` zeroed bytes at the end, padded to the netlink alignment; null
    // (and the message full) when they do not fit.
    void *append(size_t size);
    uint32_t length() const;
    void set_length(uint32_t length);

    NetlinkMessage bytes_;
    bool full_ = false;
};
