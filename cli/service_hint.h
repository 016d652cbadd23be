// What pellionctl says below a failure to reach the service: the sockets the
// library looked for, in order, and how to start a service when none answered.
#pragma once

#include <string>
#include <vector>

#include "tidewell/types.h"

// One socket path a client looks for, and whether a socket file is there.
// `closed_to_group`: the socket (or its folder) is there but only this group
// may reach it, and this user is not in it; `your_groups` then names the
// groups the user is in (as `id -nG` prints them).
struct SocketLook {
    std::string path;
    bool socket_there = false;
    std::string closed_to_group;
    std::string your_groups;
};

// Indented lines, each ending in a line break: the sockets tried, in order (up
// to the first one with a socket file, where the library stops), then, when
// the connection itself failed, the ways to start pellion-service; or, when a
// service runs behind a socket closed to this user, that it runs, whose
// group it serves, and how to join that group.
std::string unreachable_explanation(Ttw_status status, const std::vector<SocketLook> &candidates);
