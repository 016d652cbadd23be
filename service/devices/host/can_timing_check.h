// What a CAN controller would make of settings, worked out before anything
// is written: the kernel's own calculation (can_bit_timing.h) over the limits
// and clock the controller reports. Pure.
#pragma once

#include <string>

#include "devices/host/can_link_messages.h"
#include "tidewell/outcome.h"

// Whether the controller `now` can run `asked`: a rate the kernel would refuse
// (more than 5 % off, or none near) is refused with
// TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE and a reason naming the
// nearest rates; a controller that reports no limits is left to the kernel.
// On success `runs` says what runs where it differs from what was asked
// ("runs 888.888 kbit/s at 55.5 % (asked 920 kbit/s at 60 %)"), else is empty.
Outcome check_can_timing(const HostCanInfo &now, const CanSettings &asked, const std::string &ifname,
                         std::string &runs);

// True when the controller runs what writing `wanted` would give it (the same
// calculation), so nothing needs writing: a start of the service does not
// take a bus down that already runs its stored settings.
bool runs_as_written(const HostCanInfo &now, const CanSettings &wanted);
