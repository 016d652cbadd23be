// The service's log: one line per event on standard error, written at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void log_event(std::string_view line);

// "0x0786": mode words are written in hex in every message.
std::string hex_word(uint16_t word);
