// What each interface type is and which link speeds it can run at. The one
// home of these facts for the window, the command line, the library and the
// service.
#pragma once

#include <cstdint>

#include "tidewell/types.h"

// The speed bits and the role bits of a link-mode word.
inline constexpr uint16_t kLinkModeSpeedBits =
    TW_ETH_LINK_MODE_10MBIT | TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_1000MBIT;
inline constexpr uint16_t kLinkModeRoleBits = TW_ETH_LINK_MODE_LEADER | TW_ETH_LINK_MODE_FOLLOWER;

// True for the Ethernet types: 100/1000BASE-T1, 10BASE-T1S and BASE-T.
bool is_ethernet_type(Ttw_interface_type type);

// True for classic CAN, CAN FD and CAN XL: the types with CAN settings.
bool is_can_type(Ttw_interface_type type);

// True for CAN FD and CAN XL: the CAN types with a data phase of their own.
bool has_data_phase(Ttw_interface_type type);

// The speed bits the type can run at: T1 100/1000, T1S 10, BASE-T 10/100/1000;
// 0 for CAN, LIN and unknown types.
uint16_t ethernet_speeds(Ttw_interface_type type);
