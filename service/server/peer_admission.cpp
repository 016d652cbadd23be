/*
 * Tests the user ids first, then looks for the shared group among both the primary and the
 * supplementary groups.
 */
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
