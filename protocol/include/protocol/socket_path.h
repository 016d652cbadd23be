// Where the library looks for the service and where the service listens, when
// nobody says otherwise. Pure: the caller passes the environment's values.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace protocol {

// $PELLION_SERVICE_SOCKET when set and not empty, else
// $XDG_RUNTIME_DIR/pellion/service.sock, else /tmp/pellion-<uid>/service.sock.
std::string default_socket_path(const char *pellion_service_socket, const char *xdg_runtime_dir, unsigned uid);

// The socket of the system-wide service (the packaged unit for host interfaces).
inline constexpr const char *kSystemSocketPath = "/run/pellion/service.sock";

// The sockets a client looks for, in order: $PELLION_SERVICE_SOCKET alone
// when set; else the per-user socket (default_socket_path), then the system
// socket.
std::vector<std::string> client_socket_candidates(const char *pellion_service_socket, const char *xdg_runtime_dir,
                                                  unsigned uid);

// Where a client connects: the first candidate with a socket file there, else
// the first candidate, so a failure names the socket a per-user service would
// use. `is_socket` tells whether a socket file exists at a path.
std::string client_socket_path(const char *pellion_service_socket, const char *xdg_runtime_dir, unsigned uid,
                               const std::function<bool(const std::string &)> &is_socket);

} // namespace protocol
