// The sockets the client library looks for in this process's environment, as
// the library says (tw_get_service_socket).
#pragma once

#include <vector>

#include "service_hint.h"

// In the library's order, each with whether a socket file is there now.
std::vector<SocketLook> service_sockets_looked_at();
