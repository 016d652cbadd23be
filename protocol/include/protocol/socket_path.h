// Where the library looks for the service and where the service listens, when
// nobody says otherwise. Pure: the caller passes the environment's values.
#pragma once

#include <string>

namespace protocol {

// $PELLION_SERVICE_SOCKET when set and not empty, else
// $XDG_RUNTIME_DIR/pellion/service.sock, else /tmp/pellion-<uid>/service.sock.
std::string default_socket_path(const char *pellion_service_socket, const char *xdg_runtime_dir, unsigned uid);

} // namespace protocol
