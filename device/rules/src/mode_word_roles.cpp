/*
 * Reads the leader/follower role out of a mode word. Both role bits are tested first, so a prefer
 * bit beside them has no effect.
 */
#include "tidewell/mode_word_roles.h"

#include "tidewell/interface_types.h"

RoleStance role_stance(uint16_t word)
{
    const uint16_t roles = word & kLinkModeRoleBits;
    if (roles == kLinkModeRoleBits)
        return {RoleKind::free, 0};
    if ((word & TW_ETH_LINK_MODE_ANEG) && (word & TW_ETH_LINK_MODE_PREFER))
        return {RoleKind::preferred, roles};
    return {RoleKind::forced, roles};
}
