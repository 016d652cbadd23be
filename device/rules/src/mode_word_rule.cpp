#include "tidewell/mode_word_rule.h"

#include <bit>

#include "tidewell/interface_types.h"

namespace {
constexpr uint16_t kNamedBits = kLinkModeSpeedBits | kLinkModeRoleBits | TW_ETH_LINK_MODE_DUPLEX_HALF |
                                TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_ANEG |
                                TW_ETH_LINK_MODE_PREFER | TW_ETH_LINK_MODE_LEGACY;
} // namespace

bool mode_word_is_complete(uint16_t mode)
{
    const int speed_count = std::popcount(static_cast<uint16_t>(mode & kLinkModeSpeedBits));
    const int role_count = std::popcount(static_cast<uint16_t>(mode & kLinkModeRoleBits));
    if (mode & TW_ETH_LINK_MODE_ANEG)
        return speed_count >= 1 && role_count >= 1;
    return speed_count == 1 && role_count == 1;
}

Ttw_status check_mode_word(Ttw_interface_type type, uint16_t mode)
{
    if (!is_ethernet_type(type))
        return TW_STATUS_INVALID_INTERFACE;
    if (mode & ~kNamedBits)
        return TW_STATUS_INVALID_ARGUMENT;
    if (mode & kLinkModeSpeedBits & ~ethernet_speeds(type))
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    return mode_word_is_complete(mode) ? TW_STATUS_SUCCESS : TW_STATUS_INVALID_COMBINATION;
}

uint16_t default_mode_word(Ttw_interface_type type)
{
    if (!is_ethernet_type(type))
        return 0;
    return TW_ETH_LINK_MODE_ANEG | ethernet_speeds(type) | kLinkModeRoleBits | TW_ETH_LINK_MODE_DUPLEX_FULL;
}
