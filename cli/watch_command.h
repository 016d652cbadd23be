// `pellionctl watch`: prints one line per change until SIGINT or SIGTERM
// (exit 0). The service pushes its changes; on each, the watch reads again
// what the change names (a device's name, an interface, a device's
// interfaces; everything when devices came or went) and prints what differs. A service too old to
// push (protocol 1) is polled every interval instead. A service that goes
// away is one line, and the watch tries it again every interval; when it is
// back, one line, then what changed meanwhile.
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
