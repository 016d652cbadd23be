#include "devices/host/port_role_rule.h"

#include <linux/ethtool.h>

#include "tidewell/forced_role_rule.h"

namespace {

// The medium named in a reason: the fastest T1 mode the PHY names.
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
    std::string reason = without_aneg_refusal_reason(word, std::to_string(speed) + "BASE-T1 PHY", speed);
    if (reason.empty())
        return std::nullopt;
    return reason;
}
