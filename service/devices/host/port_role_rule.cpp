#include "devices/host/port_role_rule.h"

#include <linux/ethtool.h>

#include "tidewell/forced_role_rule.h"

namespace {

// The PHY's medium as a reason names it, and the speed its example uses.
std::string t1_medium(const LinkModesInfo &now)
{
    const bool fast = now.supported[ETHTOOL_LINK_MODE_100baseT1_Full_BIT];
    const bool gigabit = now.supported[ETHTOOL_LINK_MODE_1000baseT1_Full_BIT];
    return fast && gigabit ? "100/1000BASE-T1" : gigabit ? "1000BASE-T1" : "100BASE-T1";
}

unsigned t1_speed(const LinkModesInfo &now)
{
    return now.supported[ETHTOOL_LINK_MODE_100baseT1_Full_BIT] ? 100 : 1000;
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
    const unsigned speed = t1_speed(now);
    std::string reason = without_aneg_refusal_reason(word, t1_medium(now) + " PHY", speed);
    if (reason.empty())
        return std::nullopt;
    return reason;
}
