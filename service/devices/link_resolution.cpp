#include "devices/link_resolution.h"

#include <bit>

#include "tidewell/interface_types.h"
#include "tidewell/mode_word_roles.h"

namespace {

// BASE-T1 always settles a leader; 1000BASE-T needs one only at 1000 Mbit/s;
// 10BASE-T1S has none.
bool roles_matter(Ttw_interface_type type, uint16_t speed)
{
    if (type == TW_INTERFACE_T1)
        return true;
    return type == TW_INTERFACE_T && speed == TW_ETH_LINK_MODE_1000MBIT;
}

uint16_t other_role(uint16_t role)
{
    // Anything but leader, 0 included, turns into leader, so callers must pass a role that is
    // already settled.
    return role == TW_ETH_LINK_MODE_LEADER ? TW_ETH_LINK_MODE_FOLLOWER : TW_ETH_LINK_MODE_LEADER;
}

uint16_t fastest(uint16_t speeds)
{
    // Keeps the highest set bit, which is the fastest speed only as long as faster speeds have
    // higher bits.
    return speeds == 0 ? 0 : static_cast<uint16_t>(std::bit_floor(speeds));
}

// A word without a role cannot settle one, nor can a fixed word that leaves
// it free: nothing is negotiated.
bool settles_role(uint16_t word, const RoleStance &stance)
{
    if (stance.kind == RoleKind::free)
        return (word & TW_ETH_LINK_MODE_ANEG) != 0;
    return stance.role != 0;
}

bool is_forced(const RoleStance &stance)
{
    return stance.kind == RoleKind::forced;
}

// The role end a takes (end b takes the other); 0 on a conflict.
uint16_t resolve_roles(const RoleStance &a, const RoleStance &b, const LinkEnd &end_a,
                       const LinkEnd &end_b)
{
    // Forced roles come before preferences: two forced ends must differ, and a single forced end
    // gets its role whatever the other prefers.
    if (is_forced(a) && is_forced(b))
        return a.role != b.role ? a.role : 0;
    if (is_forced(a))
        return a.role;
    if (is_forced(b))
        return other_role(b.role);
    // Opposite preferences can both be met; with only one preference, the end without one takes
    // what is left.
    if (a.role != 0 && b.role != 0 && a.role != b.role)
        return a.role;
    if (a.role != 0 && b.role == 0)
        return a.role;
    if (b.role != 0 && a.role == 0)
        return other_role(b.role);
    // Equal preferences or none: the lower serial number leads, so tests repeat.
    const bool a_leads = end_a.serial_number != end_b.serial_number
                             ? end_a.serial_number < end_b.serial_number
                             : end_a.interface_index <= end_b.interface_index;
    // Serial 100 against 200 makes the first end lead; on one device interface 0 leads interface
    // 1. While serial or index differs, swapping a and b flips the answer, so both ends agree on
    // who leads when each resolves the link from its own side.
    return a_leads ? TW_ETH_LINK_MODE_LEADER : TW_ETH_LINK_MODE_FOLLOWER;
}

LinkResolution down(LinkOutcome why)
{
    return {why, 0, 0};
}

}  // namespace

LinkResolution resolve_link(const LinkEnd &a, const LinkEnd &b)
{
    if (!is_ethernet_type(a.type) || !is_ethernet_type(b.type))
        return down(LinkOutcome::NotEthernet);
    if (a.type != b.type)
        return down(LinkOutcome::TypeMismatch);

    // The types are known to be equal here, so one speed set holds for both ends.
    const uint16_t can_run = ethernet_speeds(a.type);
    const uint16_t speeds_a = a.configured_mode & kLinkModeSpeedBits;
    const uint16_t speeds_b = b.configured_mode & kLinkModeSpeedBits;
    const bool aneg_a = (a.configured_mode & TW_ETH_LINK_MODE_ANEG) != 0;
    const bool aneg_b = (b.configured_mode & TW_ETH_LINK_MODE_ANEG) != 0;
    // A speed the PHY cannot do makes a fixed word unusable; negotiation just
    // never offers it.
    auto usable = [can_run](bool aneg, uint16_t speeds) {
        if (aneg)
            return (speeds & can_run) != 0;
        // A fixed word must name exactly one speed: 100 and 1000 together pass when negotiating
        // but not here.
        return std::has_single_bit(speeds) && (speeds & can_run) != 0;
    };
    if (!usable(aneg_a, speeds_a) || !usable(aneg_b, speeds_b))
        return down(LinkOutcome::InvalidMode);
    // BASE-T1 has no parallel detection, and we treat every type alike.
    if (aneg_a != aneg_b)
        return down(LinkOutcome::AnegAgainstFixed);

    // Negotiating 100 and 1000 against 100 alone runs at 100. The mask with can_run is needed
    // because a negotiating word may still carry speeds the type cannot do. Fixed ends must match
    // exactly.
    const uint16_t speed = aneg_a ? fastest(speeds_a & speeds_b & can_run)
                                  : (speeds_a == speeds_b ? speeds_a : 0);
    if (speed == 0)
        return down(LinkOutcome::NoCommonSpeed);

    // Full duplex is reported whatever duplex bits the ends have configured.
    uint16_t common = speed | TW_ETH_LINK_MODE_DUPLEX_FULL;
    if (aneg_a)
        common |= TW_ETH_LINK_MODE_ANEG;
    // Configured role bits are left out of the running word when the speed needs no role.
    if (!roles_matter(a.type, speed))
        return {LinkOutcome::Up, common, common};

    // Roles wait until the speed is known: a BASE-T word that settles no role is fine at 100
    // Mbit/s but gives InvalidMode at 1000.
    const RoleStance stance_a = role_stance(a.configured_mode);
    const RoleStance stance_b = role_stance(b.configured_mode);
    if (!settles_role(a.configured_mode, stance_a) || !settles_role(b.configured_mode, stance_b))
        return down(LinkOutcome::InvalidMode);
    const uint16_t role_a = resolve_roles(stance_a, stance_b, a, b);
    // settles_role has already turned away a forced stance without a role, so 0 means that both
    // ends force the same one.
    if (role_a == 0)
        return down(LinkOutcome::RoleConflict);
    return {LinkOutcome::Up, static_cast<uint16_t>(common | role_a),
            static_cast<uint16_t>(common | other_role(role_a))};
}

LinkResolution resolve_uncabled()
{
    return down(LinkOutcome::NotCabled);
}

std::string_view link_outcome_text(LinkOutcome outcome)
{
    switch (outcome) {
    case LinkOutcome::Up:
        return "up";
    case LinkOutcome::NotCabled:
        return "not cabled";
    case LinkOutcome::NotEthernet:
        return "not an Ethernet interface";
    case LinkOutcome::TypeMismatch:
        return "different Ethernet types";
    case LinkOutcome::InvalidMode:
        return "configured mode cannot run";
    case LinkOutcome::AnegAgainstFixed:
        return "auto-negotiation against fixed mode";
    case LinkOutcome::NoCommonSpeed:
        return "no common speed";
    case LinkOutcome::RoleConflict:
        return "role conflict";
    case LinkOutcome::CableFault:
        return "cable fault";
    }
    return "unknown";
}
