// Whether this process may change network interfaces (CAP_NET_ADMIN in its
// effective set). Reading needs no privilege.
#pragma once

bool can_administer_network();
