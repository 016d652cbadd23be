// The NAME argument of rename, checked before anything is sent: the library
// takes UTF-8, and a malformed byte would otherwise reach the device as U+FFFD.
// Length and allowed characters are the service's to judge.
#pragma once

#include <string>

// Throws a usage CliError for an empty name or one that is not valid UTF-8.
void check_name_argument(const std::string &name);
