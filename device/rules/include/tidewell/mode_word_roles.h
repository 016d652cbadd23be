// What a mode word says about the leader/follower role: the one reading that
// the simulated link resolution and the host's leader/follower setting share.
#pragma once

#include <cstdint>

enum class RoleKind {
    forced,     // one role that the far end must take the other of
    preferred,  // one role, taken unless the far end forces or prefers it too
    free,       // both roles: either, as the far end decides
};

struct RoleStance {
    RoleKind kind = RoleKind::free;
    uint16_t role = 0;  // the forced or preferred role bit; 0 when free
};

// Both role bits: free (a prefer bit cannot say which). One role with
// auto-negotiation and the prefer bit: preferred. Any other word: forced, a
// fixed word's role whether it has the prefer bit or not, as nothing is
// negotiated (role is 0 for a word without role bits).
RoleStance role_stance(uint16_t word);
