// After a link-modes write: waiting for the role written to show in the
// kernel's settings. I/O (through HostKernel).
//
// The leader/follower setting the kernel reports is the one the PHY took at
// its last poll, once a second, so a write whose read-back misses the role
// alone is read again before it is judged.
#pragma once

#include <cstdint>

#include "devices/host/ethtool_messages.h"
#include "devices/host/host_kernel.h"

// Reads the settings into `after` until the write `request` shows there or
// more than the role is missing, at most kRolePollWaits times 100 ms apart.
// 0 or the errno of a failed read.
int settle_role(HostKernel &kernel, uint32_t index, const LinkModesRequest &request, LinkModesInfo &after);
