#include "tidewell/interface_types.h"

bool is_ethernet_type(Ttw_interface_type type)
{
    return type == TW_INTERFACE_T1 || type == TW_INTERFACE_T1S || type == TW_INTERFACE_T;
}

bool is_can_type(Ttw_interface_type type)
{
    return type == TW_INTERFACE_CAN || type == TW_INTERFACE_CAN_FD || type == TW_INTERFACE_CAN_XL;
}

bool has_data_phase(Ttw_interface_type type)
{
    return type == TW_INTERFACE_CAN_FD || type == TW_INTERFACE_CAN_XL;
}

uint16_t ethernet_speeds(Ttw_interface_type type)
{
    switch (type) {
    case TW_INTERFACE_T1: return TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_1000MBIT;
    case TW_INTERFACE_T1S: return TW_ETH_LINK_MODE_10MBIT;
    case TW_INTERFACE_T: return kLinkModeSpeedBits;
    default: return 0;
    }
}
