// Which configured link-mode words an interface accepts.
#pragma once

#include <cstdint>

#include "tidewell/types.h"

bool is_ethernet(Ttw_interface_type type);

// The speed bits the interface type can run at: T1 100/1000, T1S 10,
// BASE-T 10/100/1000, none for CAN and LIN.
uint16_t speeds_of(Ttw_interface_type type);

// 0 when the word may be configured on an interface of this type. Otherwise:
// TW_STATUS_INVALID_INTERFACE for a non-Ethernet type, TW_STATUS_INVALID_ARGUMENT
// for bits without a name, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE for a
// speed the type cannot do, TW_STATUS_INVALID_COMBINATION for a fixed word
// without exactly one speed and one role or an auto-negotiation word without at
// least one speed and one role.
Ttw_status check_mode_word(Ttw_interface_type type, uint16_t mode);

// The word an interface starts with when the configuration names none:
// auto-negotiation over every speed of the type with either role, full duplex.
// 0 for the non-Ethernet types.
uint16_t default_mode_word(Ttw_interface_type type);
