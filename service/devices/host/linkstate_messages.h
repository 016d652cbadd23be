// LINKSTATE_GET with what a T1 PHY adds to "link detected": the signal
// quality index and its maximum, the extended link state and substate (why
// the link is down), and the link-down count. Bytes in, records out; the
// rules (tidewell/phy_diagnostics.h) turn the raw values into what a port shows.
#pragma once

#include <cstdint>
#include <optional>

#include "devices/host/netlink_attributes.h"

// A LINKSTATE_GET reply as the kernel sent it; each value absent when the
// reply did not carry it.
struct LinkStateInfo {
    std::optional<bool> link;
    std::optional<uint32_t> sqi;
    std::optional<uint32_t> sqi_max;
    std::optional<uint8_t> ext_state;
    std::optional<uint8_t> ext_substate;
    std::optional<uint32_t> ext_down_count;
    bool operator==(const LinkStateInfo &) const = default;
};

// The request, asking for statistics too (the kernel sends the link-down
// count only then; a kernel without them, such as 6.1, refuses the flag with
// EINVAL: ask again with build_linkstate_get). Empty when it does not fit.
NetlinkMessage build_linkstate_diagnostics_get(uint16_t family, uint32_t ifindex);

// A LINKSTATE_GET reply; none for any other message.
std::optional<LinkStateInfo> parse_linkstate_info(const NetlinkMessage &message);
