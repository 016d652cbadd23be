// The readable form of an Ethernet mode word, for set-modes and for output:
//   aneg speeds=100,1000 roles=leader,follower   auto-negotiation limited to
//                                                the listed speeds and roles
//   fixed 1000 leader                            one fixed speed and role
// Speeds are 10, 100 and 1000 (a trailing "M" is allowed), roles leader and
// follower; keywords are case-insensitive. The words may come as separate
// arguments or as one quoted argument. The 100/1000 part maps onto the mode
// word through the same codec as the Ethernet modes dialog; 10 Mbit/s, which
// 10BASE-T1S and BASE-T interfaces run at, is the one bit added on top.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/mode_word_codec.h"

struct ModeSetting {
    EthModeChoice choice;  // everything but 10 Mbit/s, as the dialog holds it
    bool speed10 = false;  // aneg: 10 Mbit/s allowed; fixed: the fixed speed is 10
    bool fixed10Leader = false; // fixed at 10 Mbit/s: leader (true) or follower
};

// A complete setting (auto-negotiation with at least one speed and one role, or
// one fixed speed and role); anything else throws a usage CliError saying what
// is wrong.
ModeSetting parse_mode_setting(const std::vector<std::string> &words);

// The mode word of a parsed setting, as the library receives it.
uint16_t mode_setting_word(const ModeSetting &setting);

// The setting that gives back exactly `word`, or nothing when the word holds
// bits or combinations the setting cannot express (prefer, half duplex, a fixed
// word with two roles, an incomplete auto-negotiation word, ...).
std::optional<std::string> mode_word_to_setting(uint16_t word);
