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

// How many connections the service holds, and how they are shared, so that
// one user of a shared socket cannot take every place: root and the service's
// own user may fill the whole limit; every other uid takes at most
// `per_other_uid`, and all other uids together leave `kept_for_owners` free.
struct ConnectionLimits {
    size_t max_clients = 1000;
    size_t kept_for_owners = 50;
    size_t per_other_uid = 250;
};

enum class Room { fits, service_full, share_used };

// Whether a new connection fits, with `open` connections held and `of_uid`
// of them by the new peer's uid; `owner`: the peer is root or the service's user.
Room room_for(bool owner, size_t open, size_t of_uid, const ConnectionLimits &limits);
