#include "devices/host/port_role_rule.h"

#include <linux/ethtool.h>

#include "tidewell/mode_word_roles.h"

namespace {

// The medium named in a reason: the fastest T1 mode the PHY names.
std::string t1_medium(const LinkModesInfo &now)
{
    return now.supported[ETHTOOL_LINK_MODE_1000baseT1_Full_BIT] ? "1000BASE-T1" : "100BASE-T1";
}

std::string speed_example(const LinkModesInfo &now)
{
    return now.supported[ETHTOOL_LINK_MODE_100baseT1_Full_BIT] ? "100" : "1000";
}

}  // namespace

std::optional<std::string> role_refusal(Ttw_interface_type type, uint16_t word, const LinkModesInfo &now)
{
    if (type != TW_INTERFACE_T1)
        return std::nullopt;
    if (now.leader_config == MASTER_SLAVE_CFG_UNSUPPORTED)
        return "the kernel reports no leader/follower setting for this port yet (it has not been up since "
               "the machine started): bring the interface up and set the mode again";
    if (now.supported[ETHTOOL_LINK_MODE_Autoneg_BIT])
        return std::nullopt;
    const bool aneg = (word & TW_ETH_LINK_MODE_ANEG) != 0;
    if (aneg || role_stance(word).kind != RoleKind::forced)
        return "this " + t1_medium(now) + " PHY has no auto-negotiation: choose one role, e.g. fixed " +
               speed_example(now) + " leader";
    return std::nullopt;
}
