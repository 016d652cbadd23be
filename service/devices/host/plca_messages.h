// A 10BASE-T1S PHY's PLCA settings and status through ethtool netlink
// (Linux 6.3 and later): PLCA_GET_CFG and its reply, PLCA_SET_CFG, the
// notification after a change, PLCA_GET_STATUS and its reply. Bytes in,
// records out; the values are checked by the rule (tidewell/plca_settings.h)
// before a request is built.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "devices/host/netlink_attributes.h"
#include "tidewell/plca_settings.h"

// What a PLCA_GET_CFG reply (or the notification after a change) carries:
// the PHY leaves out what it does not report, so each value may be absent.
struct PlcaConfigInfo {
    std::optional<uint16_t> version;  // the OPEN Alliance register map's version, as the PHY gives it
    PlcaChange values;
    bool operator==(const PlcaConfigInfo &) const = default;
};

// Requests; empty when one does not fit. A set names only the values
// `change` names: the kernel keeps the others.
NetlinkMessage build_plca_get_cfg(uint16_t family, uint32_t ifindex);
NetlinkMessage build_plca_set_cfg(uint16_t family, uint32_t ifindex, const PlcaChange &change);
NetlinkMessage build_plca_get_status(uint16_t family, uint32_t ifindex);

// A PLCA_GET_CFG reply or a PLCA notification (both with their header nest); none otherwise.
std::optional<PlcaConfigInfo> parse_plca_config(const NetlinkMessage &message);
// A PLCA_GET_STATUS reply: whether PLCA is up; none without the status.
std::optional<bool> parse_plca_status(const NetlinkMessage &message);

// The settings in force from a reply: what it names, the defaults (PlcaSettings{}) for the rest.
PlcaSettings plca_settings_of(const PlcaConfigInfo &info);

// Why a port has no PLCA, when a PLCA request failed with `error` (an errno):
// both a kernel without the commands and a PHY without PLCA answer
// EOPNOTSUPP, told apart by whether the ethtool family lists PLCA_GET_CFG
// (parse_family_commands). None for any other error: that is a failure, not absence.
std::optional<PlcaAbsence> plca_absence_of(int error, const std::vector<uint32_t> &family_commands);
