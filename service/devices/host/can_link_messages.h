// The rtnetlink side of a CAN controller (the `can` link kind): its bit
// timing, data bit timing, restart delay, state and error counters read from
// a link message's IFLA_INFO_DATA, and the requests that write new timing and
// take the interface down and up again. Pure: attribute blobs to records and
// records to messages.
#pragma once

#include <cstdint>
#include <optional>

#include "devices/host/netlink_attributes.h"
#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"

// What a CAN controller reports about itself. A controller without bit timing
// (a virtual CAN) has no `settings`.
struct HostCanInfo {
    std::optional<CanSettings> settings;
    CanBusState bus;  // stopped while the interface is down
    bool operator==(const HostCanInfo &) const = default;
};

// The `can` kind's data nest (IFLA_INFO_DATA) of an interface whose IFF_UP
// is `up`; a null nest gives a controller without timing, stopped.
HostCanInfo parse_can_info(const nlattr *data, bool up);

// RTM_NEWLINK for interface `index` of the `can` kind: the nominal bit rate and
// sample point (0: the kernel's default), the restart delay, and, where
// `fd_capable`, the FD control mode on with the data timing when there is a
// data rate, off without. Empty when it does not fit.
NetlinkMessage build_can_settings_request(uint32_t index, const CanSettings &settings, bool fd_capable);

// RTM_NEWLINK that brings interface `index` up or takes it down.
NetlinkMessage build_link_up_request(uint32_t index, bool up);
