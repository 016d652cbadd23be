// `pellionctl watch`: polls the service through the library every interval
// and prints one line per change it sees, until SIGINT or SIGTERM (exit 0).
// A service that goes away is one line, and the watch goes on waiting for it;
// when it is back, one line, then what changed meanwhile.
#pragma once

#include <optional>
#include <ostream>

#include "address.h"

struct WatchOptions {
    std::optional<Address> address; // only this device or interface
    double interval_seconds = 1.0;
    bool json = false;
};

// Throws CliError when the address matches nothing or is ambiguous once the
// service is reachable; returns when interrupted.
void run_watch(const WatchOptions &options, std::ostream &out, std::ostream &err);
