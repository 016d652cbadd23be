/*
 * Judges mode words against an interface type, explains refusals and supplies the default word.
 * check_mode_word makes the decision; the refusal text switches on its result, so the two agree on
 * which rule failed. The tests run from type to bits to speeds to completeness, and the first
 * failure decides the status.
 */
#include "tidewell/mode_word_rule.h"

#include <bit>
#include <cstdio>
#include <utility>
#include <vector>

#include "tidewell/interface_types.h"

namespace {
// A bit left out of this mask is refused on every Ethernet type, so a new link-mode bit must be
// added here before it can be configured.
constexpr uint16_t kNamedBits = kLinkModeSpeedBits | kLinkModeRoleBits | TW_ETH_LINK_MODE_DUPLEX_HALF |
                                TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_ANEG |
                                TW_ETH_LINK_MODE_PREFER | TW_ETH_LINK_MODE_LEGACY;
} // namespace

std::string hex_word(uint16_t word)
{
    // Six characters and the terminator fit; a 16-bit value never needs more than four hex digits.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
    return text;
}

bool mode_word_is_complete(uint16_t mode)
{
    // The cast is needed because `&` promotes to int, while std::popcount takes only unsigned
    // types.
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
    // Leaves the requested speeds the type lacks: 100 Mbit/s on a T1S interface remains and is
    // refused, even if 10 Mbit/s is set beside it.
    if (mode & kLinkModeSpeedBits & ~ethernet_speeds(type))
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    return mode_word_is_complete(mode) ? TW_STATUS_SUCCESS : TW_STATUS_INVALID_COMBINATION;
}

namespace {

// "10 Mbit/s", "100 or 1000 Mbit/s", "10, 100 or 1000 Mbit/s".
std::string speeds_text(uint16_t speeds)
{
    const std::pair<uint16_t, const char *> named[] = {
        {TW_ETH_LINK_MODE_10MBIT, "10"}, {TW_ETH_LINK_MODE_100MBIT, "100"}, {TW_ETH_LINK_MODE_1000MBIT, "1000"}};
    std::vector<std::string> parts;
    for (const auto &[bit, text] : named)
        if (speeds & bit)
            parts.emplace_back(text);
    std::string joined;
    // The last part gets " or " and the middle ones a comma: three parts give "10, 100 or 1000",
    // two give "100 or 1000".
    for (size_t i = 0; i < parts.size(); ++i)
        joined += (i == 0 ? "" : i + 1 == parts.size() ? " or " : ", ") + parts[i];
    return joined + " Mbit/s";
}

} // namespace

std::string mode_word_refusal_reason(Ttw_interface_type type, uint16_t mode)
{
    switch (check_mode_word(type, mode)) {
    case TW_STATUS_SUCCESS:
        return {};
    case TW_STATUS_INVALID_INTERFACE:
        return "only Ethernet interfaces have link modes";
    case TW_STATUS_INVALID_ARGUMENT:
        return "bits " + hex_word(static_cast<uint16_t>(mode & ~kNamedBits)) + " of the mode word have no meaning";
    case TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE: {
        const uint16_t speeds = ethernet_speeds(type);
        // A T1S interface yields "this interface runs at 10 Mbit/s only"; with several speeds the
        // "only" is left off.
        return "this interface runs at " + speeds_text(speeds) + (std::popcount(speeds) == 1 ? " only" : "");
    }
    // Only TW_STATUS_INVALID_COMBINATION gets here. A status newly returned by check_mode_word
    // needs its own case, or it would be explained as a missing speed or role.
    default:
        return mode & TW_ETH_LINK_MODE_ANEG ? "auto-negotiation needs at least one speed and one role"
                                            : "a fixed mode needs exactly one speed and one role";
    }
}

uint16_t default_mode_word(Ttw_interface_type type)
{
    if (!is_ethernet_type(type))
        return 0;
    // Passes check_mode_word for each Ethernet type, since it takes its speeds from the same table
    // and has both roles.
    return TW_ETH_LINK_MODE_ANEG | ethernet_speeds(type) | kLinkModeRoleBits | TW_ETH_LINK_MODE_DUPLEX_FULL;
}
