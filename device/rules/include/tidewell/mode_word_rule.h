// The one rule for configured link-mode words: which word an interface of a
// given type accepts. The service refuses with it, the configuration and the
// state file are checked with it, and the Ethernet modes dialog's OK check
// uses its speed-and-role part.
#pragma once

#include <cstdint>
#include <string>

#include "tidewell/types.h"

// 0 when the word may be configured on an interface of this type. Otherwise:
// TW_STATUS_INVALID_INTERFACE for a non-Ethernet type, TW_STATUS_INVALID_ARGUMENT
// for bits without a name, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE for a
// speed the type cannot do, TW_STATUS_INVALID_COMBINATION when
// mode_word_is_complete says no.
Ttw_status check_mode_word(Ttw_interface_type type, uint16_t mode);

// Why check_mode_word refuses the word, in a few words for people (the
// service sends it with the refusal), e.g. "this interface runs at 10 Mbit/s
// only"; empty when the word is accepted.
std::string mode_word_refusal_reason(Ttw_interface_type type, uint16_t mode);

// "0x0786": how every message writes a mode word, or some of its bits.
std::string hex_word(uint16_t word);

// Speeds and roles, whatever the type: a fixed word (no aneg bit) needs exactly
// one speed and one role, an auto-negotiation word at least one of each.
bool mode_word_is_complete(uint16_t mode);

// The word an interface starts with when the configuration names none:
// auto-negotiation over every speed of the type with either role, full duplex.
// 0 for the non-Ethernet types.
uint16_t default_mode_word(Ttw_interface_type type);
