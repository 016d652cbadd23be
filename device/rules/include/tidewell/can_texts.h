// CAN bit timing as people read and type it: bit rates with their unit
// ("500 kbit/s", "2 Mbit/s"), sample points in percent ("87.5 %"). The
// window's CAN settings dialog and the command line show and read them alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "10 bit/s", "500 kbit/s", "83.333 kbit/s", "1 Mbit/s", "2.5 Mbit/s": the
// largest unit that leaves at least 1, with no trailing zeros.
std::string bitrate_text(uint32_t bitrate);

// A sample point in 1/1000 as a percentage: 875 -> "87.5 %", 800 -> "80 %".
std::string sample_point_text(uint16_t permille);

// A bit rate in bit/s from "500000", "500000 bit/s", "500k", "500 kbit/s",
// "2M", "2.5 Mbit/s" (spaces around the unit allowed; k and M as written).
// Empty for anything else, a rate that is not a whole bit/s, or one above
// 2^32 - 1. 0 is a rate here; whether it may be used is the caller's rule.
std::optional<uint32_t> parse_bitrate(std::string_view text);

// A sample point in 1/1000 from a percentage ("87.5", "87.5 %", "80%") or a
// fraction below 1 ("0.875"): 875. Empty for anything else or for more
// precision than 1/1000. The range is the settings rule's to check.
std::optional<uint16_t> parse_sample_point(std::string_view text);

// A sample point as a command line word takes it, the way ip writes it: a
// fraction below 1 ("0.875") or a percentage with its sign ("87.5%"). A bare
// number of 1 or more ("1", "87.5") is empty: it could be read either way.
std::optional<uint16_t> parse_sample_point_word(std::string_view text);

// A whole number of milliseconds ("100", "100 ms"); empty for anything else.
std::optional<uint32_t> parse_milliseconds(std::string_view text);
