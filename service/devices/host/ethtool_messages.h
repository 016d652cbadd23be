// Messages of the kernel's ethtool netlink family (and the generic-netlink
// lookup of its number): requests built and replies read, bytes in and records
// out. No sockets here; sequence numbers are the socket's business.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

#include "devices/host/netlink_attributes.h"

// The kernel's link-mode bits, by their index (enum ethtool_link_mode_bit_indices).
using LinkModeBits = std::bitset<128>;

// What LINKMODES_GET reports about one interface.
struct LinkModesInfo {
    bool autoneg = false;
    LinkModeBits supported;
    LinkModeBits advertised;
    uint32_t speed = 0;           // Mbit/s; SPEED_UNKNOWN when there is none
    uint8_t duplex = 0xff;        // DUPLEX_HALF, DUPLEX_FULL or DUPLEX_UNKNOWN
    uint8_t leader_config = 0;    // MASTER_SLAVE_CFG_*; 0: the interface has none
    uint8_t leader_state = 0;     // MASTER_SLAVE_STATE_*; 0: the interface has none
    bool operator==(const LinkModesInfo &) const = default;
};

// One LINKMODES_SET: auto-negotiation, or a fixed speed and duplex; the
// advertised bits of `advertise` inside `advertise_mask` whenever the mask
// names any (other advertised bits, such as pause, stay), so a fixed write
// that puts settings back restores them too; the leader/follower
// configuration when there is one.
struct LinkModesRequest {
    bool autoneg = false;
    LinkModeBits advertise;
    LinkModeBits advertise_mask;
    uint32_t speed = 0;
    uint8_t duplex = 0;
    std::optional<uint8_t> leader_config;
    bool operator==(const LinkModesRequest &) const = default;
};

// CTRL_CMD_GETFAMILY for a generic-netlink family by name, and its number from the reply.
NetlinkMessage build_family_request(std::string_view family_name);
std::optional<uint16_t> parse_family_id(const NetlinkMessage &reply);

// Requests; empty when one does not fit a message (NetlinkBuilder).
NetlinkMessage build_linkmodes_get(uint16_t family, uint32_t ifindex);
NetlinkMessage build_linkstate_get(uint16_t family, uint32_t ifindex);
NetlinkMessage build_linkmodes_set(uint16_t family, uint32_t ifindex, const LinkModesRequest &request);

// A LINKMODES_GET reply. A LINKMODES_SET request reads the same way, its
// advertise bits as `advertised` and its mask as `supported`.
std::optional<LinkModesInfo> parse_linkmodes(const NetlinkMessage &message);
// A LINKSTATE_GET reply: whether the link is detected.
std::optional<bool> parse_linkstate(const NetlinkMessage &message);
