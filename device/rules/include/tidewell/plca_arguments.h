// The words that ask for a PLCA change, as the command line takes them:
// "on" or "off", then any of node-id=N, node-count=N, to-timer=N,
// burst-count=N, burst-timer=N. Only the form is judged here; whether the
// values may be used is the settings rule's (check_plca_settings) after the
// change lands on the settings in force.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tidewell/plca_settings.h"

// The change the words name; none for malformed words, with `error` saying
// why in one line: no "on"/"off" first, a key without a name here, a value
// that is not a whole number from 0 to 4294967295, a key given twice. Words
// quoted in the error are made printable (printable_name).
std::optional<PlcaChange> parse_plca_arguments(std::span<const std::string_view> words, std::string &error);
