#include "devices/host/link_mode_mapping.h"

#include <linux/can.h>
#include <linux/can/netlink.h>
#include <linux/ethtool.h>
#include <linux/if.h>
#include <linux/if_arp.h>

#include "devices/host/kernel_constants.h"
#include "devices/host/port_role_rule.h"
#include "tidewell/interface_types.h"
#include "tidewell/mode_word_roles.h"
#include "tidewell/mode_word_rule.h"

namespace {

constexpr uint16_t kRoleBits = kLinkModeRoleBits;

// The kernel's link modes that one speed of the mode word names on a medium.
struct MediumSpeed {
    Ttw_interface_type type;
    uint16_t speed_bit;
    uint32_t mbit;
    LinkModeBits full;
    LinkModeBits half;
};

LinkModeBits bits(std::initializer_list<unsigned> indices)
{
    LinkModeBits set;
    for (unsigned index : indices)
        set[index] = true;
    return set;
}

const MediumSpeed kMediumSpeeds[] = {
    {TW_INTERFACE_T, TW_ETH_LINK_MODE_10MBIT, 10, bits({ETHTOOL_LINK_MODE_10baseT_Full_BIT}),
     bits({ETHTOOL_LINK_MODE_10baseT_Half_BIT})},
    {TW_INTERFACE_T, TW_ETH_LINK_MODE_100MBIT, 100, bits({ETHTOOL_LINK_MODE_100baseT_Full_BIT}),
     bits({ETHTOOL_LINK_MODE_100baseT_Half_BIT})},
    {TW_INTERFACE_T, TW_ETH_LINK_MODE_1000MBIT, 1000, bits({ETHTOOL_LINK_MODE_1000baseT_Full_BIT}),
     bits({ETHTOOL_LINK_MODE_1000baseT_Half_BIT})},
    {TW_INTERFACE_T1, TW_ETH_LINK_MODE_100MBIT, 100, bits({ETHTOOL_LINK_MODE_100baseT1_Full_BIT}), {}},
    {TW_INTERFACE_T1, TW_ETH_LINK_MODE_1000MBIT, 1000, bits({ETHTOOL_LINK_MODE_1000baseT1_Full_BIT}), {}},
    {TW_INTERFACE_T1S, TW_ETH_LINK_MODE_10MBIT, 10, bits({kernel::kLinkMode10baseT1SFull}),
     bits({kernel::kLinkMode10baseT1SHalf, kernel::kLinkMode10baseT1SP2mpHalf})},
};

// Every kernel link mode the word can name on this medium: the bits a write changes.
LinkModeBits medium_bits(Ttw_interface_type type)
{
    LinkModeBits all;
    for (const MediumSpeed &entry : kMediumSpeeds)
        if (entry.type == type)
            all |= entry.full | entry.half;
    return all;
}

// A driver reports its fixed speed and duplex only while the link is up (it
// reports the link's); while the link is down or restarting it has neither.
bool speed_reported(uint32_t mbit)
{
    return mbit != 0 && mbit != static_cast<uint32_t>(SPEED_UNKNOWN);
}

bool duplex_reported(uint8_t duplex)
{
    return duplex == DUPLEX_HALF || duplex == DUPLEX_FULL;
}

uint16_t speed_bit_of(uint32_t mbit)
{
    switch (mbit) {
    case 10: return TW_ETH_LINK_MODE_10MBIT;
    case 100: return TW_ETH_LINK_MODE_100MBIT;
    case 1000: return TW_ETH_LINK_MODE_1000MBIT;
    default: return 0;
    }
}

uint16_t duplex_bit_of(uint8_t duplex)
{
    switch (duplex) {
    case DUPLEX_FULL: return TW_ETH_LINK_MODE_DUPLEX_FULL;
    case DUPLEX_HALF: return TW_ETH_LINK_MODE_DUPLEX_HALF;
    default: return 0;
    }
}

// Whether the port takes a leader/follower setting: it reports one, or
// reports "unknown" (it has the setting, its value is not known).
bool has_leader_setting(Ttw_interface_type type, const LinkModesInfo &settings)
{
    return type != TW_INTERFACE_T1S && settings.leader_config >= MASTER_SLAVE_CFG_UNKNOWN &&
           settings.leader_config <= MASTER_SLAVE_CFG_SLAVE_FORCE;
}

// Whether the setting is one the kernel takes back as it is ("unknown" is not).
bool has_known_leader_setting(Ttw_interface_type type, const LinkModesInfo &settings)
{
    return has_leader_setting(type, settings) && settings.leader_config != MASTER_SLAVE_CFG_UNKNOWN;
}

// The kernel has no "no preference": a free word becomes a preferred follower.
uint8_t leader_config_of(uint16_t word)
{
    const RoleStance stance = role_stance(word);
    const bool leader = stance.role == TW_ETH_LINK_MODE_LEADER;
    switch (stance.kind) {
    case RoleKind::free: return MASTER_SLAVE_CFG_SLAVE_PREFERRED;
    case RoleKind::preferred: return leader ? MASTER_SLAVE_CFG_MASTER_PREFERRED : MASTER_SLAVE_CFG_SLAVE_PREFERRED;
    case RoleKind::forced: break;
    }
    return leader ? MASTER_SLAVE_CFG_MASTER_FORCE : MASTER_SLAVE_CFG_SLAVE_FORCE;
}

uint16_t role_bits_of(uint8_t leader_config, bool negotiated)
{
    switch (leader_config) {
    case MASTER_SLAVE_CFG_MASTER_PREFERRED:
        return negotiated ? TW_ETH_LINK_MODE_LEADER_PREFERRED : TW_ETH_LINK_MODE_LEADER;
    case MASTER_SLAVE_CFG_SLAVE_PREFERRED:
        return negotiated ? TW_ETH_LINK_MODE_FOLLOWER_PREFERRED : TW_ETH_LINK_MODE_FOLLOWER;
    case MASTER_SLAVE_CFG_MASTER_FORCE: return TW_ETH_LINK_MODE_LEADER;
    case MASTER_SLAVE_CFG_SLAVE_FORCE: return TW_ETH_LINK_MODE_FOLLOWER;
    default: return static_cast<uint16_t>(kRoleBits);  // no setting: either role
    }
}

}  // namespace

bool only_10base_t1l(const LinkModeBits &supported)
{
    return supported[ETHTOOL_LINK_MODE_10baseT1L_Full_BIT] &&
           (supported & (medium_bits(TW_INTERFACE_T) | medium_bits(TW_INTERFACE_T1) | medium_bits(TW_INTERFACE_T1S)))
               .none();
}

Ttw_interface_type ethernet_type_of(const LinkModeBits &supported)
{
    if ((supported & medium_bits(TW_INTERFACE_T1)).any())
        return TW_INTERFACE_T1;
    if ((supported & medium_bits(TW_INTERFACE_T1S)).any())
        return TW_INTERFACE_T1S;
    return TW_INTERFACE_T;
}

bool interface_type_of(const HostLink &link, const LinkModesInfo *modes, Ttw_interface_type &type)
{
    if (link.flags & IFF_LOOPBACK)
        return false;
    if (link.hardware_type == ARPHRD_CAN) {
        // What the controller can do; without that (a virtual CAN), what the MTU allows now.
        const uint32_t modes_known = link.can_supported_modes.value_or(link.can_modes);
        if ((modes_known & kernel::kCanCtrlModeXl) || link.mtu >= kernel::kCanXlMinMtu)
            type = TW_INTERFACE_CAN_XL;
        else if ((modes_known & CAN_CTRLMODE_FD) || link.mtu == CANFD_MTU)
            type = TW_INTERFACE_CAN_FD;
        else
            type = TW_INTERFACE_CAN;
        return true;
    }
    if (link.hardware_type != ARPHRD_ETHER || (modes && only_10base_t1l(modes->supported)))
        return false;
    type = modes ? ethernet_type_of(modes->supported) : static_cast<Ttw_interface_type>(TW_INTERFACE_T);
    return true;
}

Ttw_status request_for_word(Ttw_interface_type type, uint16_t word, const LinkModesInfo &now,
                            LinkModesRequest &request)
{
    if (const Ttw_status status = check_mode_word(type, word))
        return status;
    if (role_refusal(type, word, now))
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    request = {};
    request.autoneg = (word & TW_ETH_LINK_MODE_ANEG) != 0;
    const bool half = (word & TW_ETH_LINK_MODE_DUPLEX_HALF) != 0;
    const bool full = (word & TW_ETH_LINK_MODE_DUPLEX_FULL) != 0 || !half;
    if (request.autoneg) {
        request.advertise_mask = medium_bits(type);
        for (const MediumSpeed &entry : kMediumSpeeds) {
            if (entry.type != type || !(word & entry.speed_bit))
                continue;
            if (full)
                request.advertise |= entry.full;
            if (half)
                request.advertise |= entry.half;
        }
        // Only modes the port names are advertised (one that names none takes none).
        request.advertise &= now.supported;
        if (request.advertise.none())
            return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    } else {
        LinkModeBits named;
        for (const MediumSpeed &entry : kMediumSpeeds) {
            if (entry.type == type && (word & entry.speed_bit)) {
                request.speed = entry.mbit;
                named = full ? entry.full : entry.half;
            }
        }
        request.duplex = full ? DUPLEX_FULL : DUPLEX_HALF;
        // A fixed mode the port does not name (speed or duplex) is never sent.
        if ((named & now.supported).none())
            return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    }
    if (has_leader_setting(type, now))
        request.leader_config = leader_config_of(word);
    return TW_STATUS_SUCCESS;
}

std::string word_refusal_reason(Ttw_interface_type type, uint16_t word, const LinkModesInfo &now)
{
    if (std::optional<std::string> reason = role_refusal(type, word, now))
        return *reason;
    return "the interface does not support those speeds";
}

bool request_taken(const LinkModesRequest &request, const LinkModesInfo &after)
{
    if (after.autoneg != request.autoneg)
        return false;
    if (request.autoneg) {
        if ((after.advertised & request.advertise_mask) != (request.advertise & request.advertise_mask))
            return false;
    } else if ((speed_reported(after.speed) && after.speed != request.speed) ||
               (duplex_reported(after.duplex) && after.duplex != request.duplex)) {
        // A fixed mode is judged by what the driver reports: a speed or duplex
        // it does not report (link down or restarting) refuses nothing.
        return false;
    }
    return !request.leader_config || after.leader_config == *request.leader_config;
}

bool only_role_pending(const LinkModesRequest &request, const LinkModesInfo &after)
{
    if (!request.leader_config || after.leader_config == *request.leader_config)
        return false;
    LinkModesRequest without_role = request;
    without_role.leader_config.reset();
    return request_taken(without_role, after);
}

LinkModesRequest request_restoring(Ttw_interface_type type, const LinkModesInfo &before, uint16_t served_word)
{
    LinkModesRequest request;
    request.autoneg = before.autoneg;
    request.advertise_mask = medium_bits(type);
    request.advertise = before.advertised;
    request.speed = before.speed;
    request.duplex = before.duplex;
    // A fixed speed and duplex the driver did not report (link down) are the
    // ones of the word served, when that is the fixed word the kernel ran.
    LinkModesRequest served;
    if (!before.autoneg && !(served_word & TW_ETH_LINK_MODE_ANEG) &&
        request_for_word(type, served_word, before, served) == TW_STATUS_SUCCESS) {
        if (!speed_reported(before.speed))
            request.speed = served.speed;
        if (!duplex_reported(before.duplex))
            request.duplex = served.duplex;
    }
    // A preferred role goes back only where the PHY can run one: a driver
    // without auto-negotiation halts the PHY on it.
    const bool preferred = before.leader_config == MASTER_SLAVE_CFG_MASTER_PREFERRED ||
                           before.leader_config == MASTER_SLAVE_CFG_SLAVE_PREFERRED;
    if (has_known_leader_setting(type, before) &&
        !(preferred && type == TW_INTERFACE_T1 && !before.supported[ETHTOOL_LINK_MODE_Autoneg_BIT]))
        request.leader_config = before.leader_config;
    return request;
}

uint16_t configured_word(Ttw_interface_type type, const LinkModesInfo &settings)
{
    uint16_t word = role_bits_of(settings.leader_config, settings.autoneg);
    if (!settings.autoneg)
        return word | speed_bit_of(settings.speed) | duplex_bit_of(settings.duplex);
    word |= TW_ETH_LINK_MODE_ANEG;
    for (const MediumSpeed &entry : kMediumSpeeds) {
        if (entry.type != type)
            continue;
        if ((settings.advertised & entry.full).any())
            word |= entry.speed_bit | TW_ETH_LINK_MODE_DUPLEX_FULL;
        if ((settings.advertised & entry.half).any())
            word |= entry.speed_bit | TW_ETH_LINK_MODE_DUPLEX_HALF;
    }
    return word;
}

uint16_t running_word(const LinkModesInfo &settings, bool link_up)
{
    if (!link_up)
        return 0;
    uint16_t word = speed_bit_of(settings.speed) | duplex_bit_of(settings.duplex);
    if (settings.leader_state == MASTER_SLAVE_STATE_MASTER)
        word |= TW_ETH_LINK_MODE_LEADER;
    else if (settings.leader_state == MASTER_SLAVE_STATE_SLAVE)
        word |= TW_ETH_LINK_MODE_FOLLOWER;
    else if (settings.leader_state == MASTER_SLAVE_STATE_UNSUPPORTED &&
             settings.leader_config == MASTER_SLAVE_CFG_MASTER_FORCE)
        word |= TW_ETH_LINK_MODE_LEADER;  // no role state (the TJA1100's driver): a linked forced role runs
    else if (settings.leader_state == MASTER_SLAVE_STATE_UNSUPPORTED &&
             settings.leader_config == MASTER_SLAVE_CFG_SLAVE_FORCE)
        word |= TW_ETH_LINK_MODE_FOLLOWER;
    if (settings.autoneg)
        word |= TW_ETH_LINK_MODE_ANEG;
    return word;
}
