#include "server/peer_admission.h"

#include <algorithm>

bool peer_admitted(const PeerCredentials &peer, uid_t own_uid, std::optional<gid_t> shared_group)
{
    if (peer.uid == own_uid || peer.uid == 0)
        return true;
    if (!shared_group)
        return false;
    return peer.gid == *shared_group ||
           std::find(peer.groups.begin(), peer.groups.end(), *shared_group) != peer.groups.end();
}

Room room_for(bool owner, size_t open, size_t of_uid, const ConnectionLimits &limits)
{
    if (owner)
        return open < limits.max_clients ? Room::fits : Room::service_full;
    if (of_uid >= limits.per_other_uid)
        return Room::share_used;
    return open + limits.kept_for_owners < limits.max_clients ? Room::fits : Room::service_full;
}
