// Whether this process may change network interfaces: CAP_NET_ADMIN in its
// effective set, held in the user namespace that owns its network namespace
// (a capability held only inside a user namespace of its own, as under
// `unshare -U -r`, does not reach the host's interfaces). Reading needs no
// privilege.
#pragma once

#include <string>

// Why not; empty when it may.
std::string network_administration_refusal();
