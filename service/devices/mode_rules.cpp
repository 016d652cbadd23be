/*
 * Checks a configured link-mode word against the interface type and supplies the default word.
 * speeds_of is the one table of speeds per type, used both to refuse a word and to build the
 * default, so a speed changed there changes both.
 */
#include "devices/mode_rules.h"

#include <bit>

namespace {
constexpr uint16_t kSpeedBits = TW_ETH_LINK_MODE_10MBIT | TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_1000MBIT;
constexpr uint16_t kRoleBits = TW_ETH_LINK_MODE_LEADER | TW_ETH_LINK_MODE_FOLLOWER;
constexpr uint16_t kNamedBits = kSpeedBits | kRoleBits | TW_ETH_LINK_MODE_DUPLEX_HALF | TW_ETH_LINK_MODE_DUPLEX_FULL |
                                TW_ETH_LINK_MODE_ANEG | TW_ETH_LINK_MODE_PREFER | TW_ETH_LINK_MODE_LEGACY;
} // namespace

bool is_ethernet(Ttw_interface_type type)
{
    return type == TW_INTERFACE_T1 || type == TW_INTERFACE_T1S || type == TW_INTERFACE_T;
}

uint16_t speeds_of(Ttw_interface_type type)
{
    switch (type) {
    case TW_INTERFACE_T1: return TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_1000MBIT;
    case TW_INTERFACE_T1S: return TW_ETH_LINK_MODE_10MBIT;
    case TW_INTERFACE_T: return kSpeedBits;
    default: return 0;
    }
}

Ttw_status check_mode_word(Ttw_interface_type type, uint16_t mode)
{
    if (!is_ethernet(type))
        return TW_STATUS_INVALID_INTERFACE;
    // The checks run from general to specific and the first failure decides the status, so an
    // unnamed bit is reported even when the speed is wrong too.
    if (mode & ~kNamedBits)
        return TW_STATUS_INVALID_ARGUMENT;
    const uint16_t speeds = mode & kSpeedBits;
    if (speeds & ~speeds_of(type))
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    const int speed_count = std::popcount(speeds);
    const int role_count = std::popcount(static_cast<uint16_t>(mode & kRoleBits));
    // 100 and 1000 with both roles is complete when negotiating; a fixed word like that has two of
    // each and is refused.
    const bool complete = (mode & TW_ETH_LINK_MODE_ANEG) ? (speed_count >= 1 && role_count >= 1)
                                                          : (speed_count == 1 && role_count == 1);
    return complete ? TW_STATUS_SUCCESS : TW_STATUS_INVALID_COMBINATION;
}

uint16_t default_mode_word(Ttw_interface_type type)
{
    if (!is_ethernet(type))
        return 0;
    // Has at least one speed and both roles for each Ethernet type, so it passes check_mode_word.
    return TW_ETH_LINK_MODE_ANEG | speeds_of(type) | kRoleBits | TW_ETH_LINK_MODE_DUPLEX_FULL;
}
