#include "tidewell/forced_role_rule.h"

#include "tidewell/mode_word_roles.h"
#include "tidewell/types.h"

std::string without_aneg_refusal_reason(uint16_t word, const std::string &port, unsigned speed)
{
    // A fixed word's one role is forced; only auto-negotiation leaves it free or preferred.
    if (!(word & TW_ETH_LINK_MODE_ANEG) && role_stance(word).kind == RoleKind::forced)
        return {};
    return "this " + port + " has no auto-negotiation: choose one role, e.g. fixed " + std::to_string(speed) +
           " leader";
}

uint16_t default_word_without_aneg(uint16_t speed_bit)
{
    return speed_bit | TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_FOLLOWER;
}
