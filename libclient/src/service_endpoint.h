// Where the library reaches the service, chosen once at init: a local socket,
// or a remote bench through ssh ($PELLION_HOST).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/service_address.h"

struct ServiceEndpoint {
    std::string socket_path;                     // the local socket, when not remote
    std::optional<protocol::SshAddress> remote;  // set: reach this bench over ssh
    std::vector<std::string> ssh_command;        // the whole ssh command line, when remote
    // $PELLION_HOST names no usable bench (a bad address, an unknown alias, an
    // unreadable alias file): every connection attempt fails with this line.
    std::string host_error;

    bool is_remote() const { return remote.has_value() || !host_error.empty(); }
};

// Reads $PELLION_HOST, the bench aliases, $PELLION_SSH and the socket lookup of
// this process's environment; makes the private folder of shared connections.
ServiceEndpoint service_endpoint_from_environment();
