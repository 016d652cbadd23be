// The lines `pellionctl watch` prints: one per change, each starting with the
// time it was seen, as text for people or as one JSON object for scripts.
// Pure: the caller passes the time.
//
//   2026-12-15T11:40:02.123+01:00 serial:2207140011/2 Configured mode(s): "A" -> "B"
//   {"time": "...", "event": "changed", "serial_number": 2207140011, "interface": 2,
//    "name": "T1 Port 3", "field": "configured_modes", "before": "A", "after": "B"}
#pragma once

#include <chrono>
#include <string>

#include "watch_changes.h"

// Local time in ISO 8601 with milliseconds and the UTC offset.
std::string watch_timestamp(std::chrono::system_clock::time_point when);

std::string change_text_line(const std::string &time, const WatchChange &change);
std::string change_json_line(const std::string &time, const WatchChange &change);

// The service went away (with the reason) or came back.
std::string service_text_line(const std::string &time, bool reachable, const std::string &reason);
std::string service_json_line(const std::string &time, bool reachable, const std::string &reason);
