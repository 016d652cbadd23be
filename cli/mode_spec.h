// The readable form of an Ethernet mode word, for set-modes and for output:
//   aneg speeds=100,1000 roles=leader,follower   auto-negotiation limited to
//                                                the listed speeds and roles
//   fixed 1000 leader                            one fixed speed and role
// Speeds are 100 and 1000 (a trailing "M" is allowed), roles leader and
// follower; keywords are case-insensitive. The words may come as separate
// arguments or as one quoted argument. The choice maps onto the mode word
// through the same codec as the Ethernet modes dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/mode_word_codec.h"

// A complete choice (auto-negotiation with at least one speed and one role,
// or a fixed item); anything else throws a usage CliError saying what is wrong.
EthModeChoice parse_mode_spec(const std::vector<std::string> &words);

// The mode word of a parsed spec, as the library receives it.
uint16_t mode_spec_word(const EthModeChoice &choice);

// The spec that gives back exactly `word`, or nothing when the word holds
// bits or combinations the spec cannot express (10 Mbit/s, prefer, a fixed
// word with two roles, an incomplete auto-negotiation word, ...).
std::optional<std::string> mode_word_to_spec(uint16_t word);
