// What pellionctl says below a failure to reach the service: the sockets the
// library looked for, in order, and how to start a service when none answered.
#pragma once

#include <string>
#include <vector>

#include "tidewell/types.h"

// One socket path a client looks for, and whether a socket file is there.
struct SocketLook {
    std::string path;
    bool socket_there = false;
};

// Indented lines, each ending in a line break: the sockets tried, in order (up
// to the first one with a socket file, where the library stops), then, when
// the connection itself failed, the ways to start pellion-service.
std::string unreachable_explanation(Ttw_status status, const std::vector<SocketLook> &candidates);
