// rtnetlink link messages: the dump of every interface, one interface by
// index, setting an interface's alias; and a link message read into a record
// (names, addresses, parent device, CAN controller modes), or a removal into
// the index it names. Pure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/host/can_link_messages.h"
#include "devices/host/netlink_attributes.h"

using MacAddress = std::array<uint8_t, 6>;

struct HostLink {
    uint32_t index = 0;
    std::string name;                    // the kernel's interface name
    std::string alias;                   // empty when none is set
    std::vector<std::string> alt_names;  // alternative names (ip link property)
    uint16_t hardware_type = 0;          // ARPHRD_*
    uint32_t flags = 0;                  // IFF_*
    uint32_t mtu = 0;
    std::optional<MacAddress> address;
    std::optional<MacAddress> permanent_address;
    // The parent hardware device (the netdev's `device` link in sysfs); empty
    // for virtual interfaces.
    std::string parent_bus;     // e.g. "pci"
    std::string parent_device;  // e.g. "0000:03:00.0"
    std::string kind;           // IFLA_INFO_KIND, e.g. "veth", "can"
    // CAN controllers: the modes the controller supports, when it says
    // (IFLA_CAN_CTRLMODE_SUPPORTED), and the ones switched on now.
    std::optional<uint32_t> can_supported_modes;
    uint32_t can_modes = 0;
    // CAN controllers: bit timing, state and error counters.
    HostCanInfo can{};
    bool operator==(const HostLink &) const = default;
};

// Requests; empty when the alias does not fit a message (NetlinkBuilder).
NetlinkMessage build_link_dump_request();
NetlinkMessage build_link_get_request(uint32_t index);
NetlinkMessage build_set_alias_request(uint32_t index, std::string_view alias);

// An RTM_NEWLINK message (a dump entry, a reply or a notification); nothing
// when it is not one or lacks the index or the name.
std::optional<HostLink> parse_link_message(const NetlinkMessage &message);

// An RTM_DELLINK message (the interface went away): its index; nothing when
// it is not one or names no valid index.
std::optional<uint32_t> parse_link_removal(const NetlinkMessage &message);
