// Who may use the service: its own user and root always, and the members of
// one group when the service is told to share itself with that group (the
// system-wide service for host interfaces). Pure.
#pragma once

#include <optional>
#include <sys/types.h>
#include <vector>

struct PeerCredentials {
    uid_t uid = 0;
    gid_t gid = 0;              // primary group
    std::vector<gid_t> groups;  // supplementary groups
};

bool peer_admitted(const PeerCredentials &peer, uid_t own_uid, std::optional<gid_t> shared_group);
