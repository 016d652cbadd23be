#include "devices/sim_port_rule.h"

#include "tidewell/forced_role_rule.h"

namespace {

const char *port_kind(Ttw_interface_type type)
{
    switch (type) {
    case TW_INTERFACE_T1: return "100BASE-T1 port";
    case TW_INTERFACE_T1S: return "10BASE-T1S port";
    default: return "port";
    }
}

}  // namespace

uint16_t fixed_speed_bit(Ttw_interface_type type)
{
    return type == TW_INTERFACE_T1S ? TW_ETH_LINK_MODE_10MBIT : TW_ETH_LINK_MODE_100MBIT;
}

std::string capability_refusal_reason(const SimInterface &port, uint16_t mode)
{
    if (port.autonegotiation)
        return {};
    return without_aneg_refusal_reason(mode, port_kind(port.type),
                                       fixed_speed_bit(port.type) == TW_ETH_LINK_MODE_10MBIT ? 10 : 100);
}
