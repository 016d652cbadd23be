// The socket layer: connecting to the service and moving bytes, each bounded by
// the call's deadline. Knows nothing of frames or messages. Every failure is
// the library status it turns into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "deadline.h"
#include "tidewell/types.h"

// Opens a connection; `fd` is set on success. UNABLE_TO_OPEN_SOCKET when no
// socket can be created, UNABLE_TO_CONNECT when nobody serves the path.
Ttw_status connect_socket(const std::string &path, const Deadline &deadline, int &fd);

// Sends every byte. SOCKET_WRITE_ERROR when the peer is gone, TIMED_OUT when
// the peer does not take the bytes in time.
Ttw_status send_bytes(int fd, std::span<const uint8_t> bytes, const Deadline &deadline);

// Receives at least one byte into `buffer` (`received` says how many).
// SOCKET_READ_ERROR when the peer closed or failed, TIMED_OUT when nothing
// arrives in time.
Ttw_status receive_bytes(int fd, std::span<uint8_t> buffer, const Deadline &deadline, size_t &received);

// True when the idle connection has something to say: the peer closed it or
// sent bytes nobody asked for. Either way it is no longer fit for a request.
bool idle_connection_is_stale(int fd);
