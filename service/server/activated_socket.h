// A listening socket handed over by the service manager (socket activation):
// LISTEN_PID names this process and LISTEN_FDS counts the descriptors passed
// from 3 on. The manager made the socket file and its folder with the modes
// of its socket unit; the service checks each peer as on a socket of its own.
#pragma once

#include <string>
#include <sys/types.h>

enum class Activation {
    none,     // nothing passed: the service makes its own socket
    adopted,  // `fd` is the passed listening socket
    refused,  // something was passed that cannot be served; `error` says what
};

// How many descriptors the environment passes to the process `self`: 0 when
// LISTEN_PID is unset or names another process, -1 when the values are not
// numbers. Pure.
int passed_descriptor_count(const char *listen_pid, const char *listen_fds, pid_t self);

// Takes the passed socket, makes it non-blocking and close-on-exec, and
// clears the variables so no child takes it for its own.
Activation take_activated_socket(int &fd, std::string &error);

// The path a Unix socket listens on, for the log; "" for an unnamed one.
std::string socket_path_of(int fd);
