// What every ethtool netlink message shares: the generic-netlink header, the
// request header nest naming the interface, the command a message carries,
// the interface a reply or notification is about, and the commands a family
// offers (from its CTRL_CMD_GETFAMILY reply). The message files (link modes,
// link state, cable test, PLCA) build and read their attributes on top. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "devices/host/netlink_attributes.h"
#include "devices/host/netlink_builder.h"

// A generic-netlink message of `family`, ready for attributes.
NetlinkBuilder genl_message(uint16_t family, uint8_t command, uint16_t flags);

// The ethtool request header nest `type`: which interface, and the header
// flags (ETHTOOL_FLAG_*); compact bit sets in replies always.
void put_ethtool_header(NetlinkBuilder &message, uint16_t type, uint32_t ifindex, uint32_t flags = 0);

// The message's header when it is one whole generic-netlink message carrying
// `command`; null otherwise. Attribute numbers mean different things in
// different messages: read one only as what it is.
const nlmsghdr *genl_message_of(const NetlinkMessage &message, uint8_t command);

// The interface index in the ethtool header nest `header_type` of a message
// from genl_message_of; none when the nest or the index is missing.
std::optional<uint32_t> ethtool_header_ifindex(const nlmsghdr *message, uint16_t header_type);

// The command numbers a CTRL_CMD_GETFAMILY reply lists for its family; none
// when the message is not such a reply.
std::optional<std::vector<uint32_t>> parse_family_commands(const NetlinkMessage &reply);
