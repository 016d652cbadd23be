// The service's log: one line per event on standard error, written at once.
#pragma once

#include <string_view>

void log_event(std::string_view line);
