// Texts of the library's codes, as the window and the command line show them.
// All pure: they never fail and build a fresh text on every call.
#pragma once

#include <QString>

#include "tidewell/types.h"

// What the window's message line and `pellionctl list` say when a scan finds
// no device.
inline constexpr char kNoDevicesFoundText[] = "No Norvane Pellion interfaces found.";

// The constant's name for the 25 values with a text of their own, otherwise
// "TW_STATUS_UNKNOWN_VALUE (n)".
QString tw_status_type_to_str(Ttw_status statusValue);

// "100/1000 BASE-T1 Ethernet", ..., "LIN"; "Unknown type" for 7..255.
QString tw_interface_type_to_str(Ttw_interface_type interface_type);

// "Link down", "Link up"; "Unknown link state" for 2..255.
QString tw_interface_link_state_to_str(Ttw_eth_link_state link_state);

// The named bits of a link-mode word as fragments joined by " | ", in a fixed
// order (full duplex before half, leader before follower); "" for no named bit.
QString tw_interface_link_mode_to_str(uint16_t link_mode);
