// The command line's view of the link-mode setting (tidewell/link_mode_setting.h):
//   aneg speeds=100,1000 roles=leader,follower   auto-negotiation limited to
//                                                the listed speeds and roles
//   fixed 1000 leader                            one fixed speed and role
// Speeds are 10, 100 and 1000 (a trailing "M" is allowed), roles leader and
// follower; keywords are case-insensitive. The words may come as separate
// arguments or as one quoted argument. The Ethernet modes dialog is the other
// view of the same setting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/link_mode_setting.h"

// A complete setting (auto-negotiation with at least one speed and one role, or
// one fixed speed and role); anything else throws a usage CliError saying what
// is wrong. link_mode_word gives the word the library receives.
LinkModeSetting parse_mode_setting(const std::vector<std::string> &words);

// The setting that gives back exactly `word`, or nothing when the word holds
// bits or combinations the setting cannot express (prefer, half duplex, a fixed
// word with two roles, an incomplete auto-negotiation word, ...).
std::optional<std::string> mode_word_to_setting(uint16_t word);
