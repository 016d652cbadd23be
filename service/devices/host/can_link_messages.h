// The rtnetlink side of a CAN controller (the `can` link kind): its bit
// timing, data bit timing, restart delay, state and error counters, and the
// controller's timing limits and clock, read from a link message's
// IFLA_INFO_DATA; and the requests that write new timing (asked as a rate, or
// whole as read before) and take the interface down and up again. Pure:
// attribute blobs to records and records to messages.
#pragma once

#include <cstdint>
#include <optional>

#include "devices/host/netlink_attributes.h"
#include "state/can_take_down.h"
#include "tidewell/can_bit_timing.h"
#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"

// What a CAN controller reports about itself. A controller without bit timing
// (a virtual CAN) has no `settings`.
struct HostCanInfo {
    std::optional<CanSettings> settings;
    CanBusState bus;  // stopped while the interface is down
    // The whole timing in force (a put-back writes it as it was, never a
    // recomputation); the data phase's only while FD is on.
    std::optional<CanBitTiming> timing;
    std::optional<CanBitTiming> data_timing;
    // What the controller can run, where it says (IFLA_CAN_*BITTIMING_CONST),
    // and its clock (IFLA_CAN_CLOCK; 0 when not said).
    std::optional<CanTimingLimits> limits;
    std::optional<CanTimingLimits> data_limits;
    uint32_t clock_hz = 0;
    bool operator==(const HostCanInfo &) const = default;
};

// The whole timing `info` reports; empty for a controller without timing.
std::optional<WholeCanTiming> whole_timing_of(const HostCanInfo &info);

// The `can` kind's data nest (IFLA_INFO_DATA) of an interface whose IFF_UP
// is `up`; a null nest gives a controller without timing, stopped.
HostCanInfo parse_can_info(const nlattr *data, bool up);

// RTM_NEWLINK for interface `index` of the `can` kind: the nominal bit rate and
// sample point (0: the kernel's default), the restart delay, and, where
// `fd_capable`, the FD control mode on with the data timing when there is a
// data rate, off without. Empty when it does not fit.
NetlinkMessage build_can_settings_request(uint32_t index, const CanSettings &settings, bool fd_capable);

// RTM_NEWLINK for interface `index` of the `can` kind that writes `whole` as
// it is: time quantum, segments and jump width (the kernel takes these without
// a rate and derives the prescaler), the restart delay, and where
// `fd_capable` the FD mode as it was.
NetlinkMessage build_whole_can_timing_request(uint32_t index, const WholeCanTiming &whole, bool fd_capable);

// RTM_NEWLINK for interface `index` of the `can` kind that restarts its
// bus-off controller now (IFLA_CAN_RESTART).
NetlinkMessage build_can_restart_request(uint32_t index);

// RTM_NEWLINK that brings interface `index` up or takes it down.
NetlinkMessage build_link_up_request(uint32_t index, bool up);
