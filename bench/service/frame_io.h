// Blocking frame reads and writes on a connected socket, for bench clients.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Reads one length-prefixed frame (u32 little-endian length, then payload)
// into `payload`; false on a closed or failed socket.
bool read_frame(int fd, std::vector<uint8_t> &payload);
// Writes all of `bytes`; false on a failed socket.
bool write_all(int fd, const std::vector<uint8_t> &bytes);
// A blocking stream connection to `socket_path`; -1 on failure.
int connect_unix(const std::filesystem::path &socket_path);
