// How two cabled Ethernet ends settle their link: up or down, at which speed,
// and who leads. Pure: the same two ends always give the same answer, so the
// service can recompute a link whenever either end's configured mode changes.
#pragma once

#include <cstdint>
#include <string_view>

#include "tidewell/types.h"

// One end of a cable, as configured.
struct LinkEnd {
    Ttw_interface_type type = TW_INTERFACE_T1;
    uint16_t configured_mode = 0;  // the word tw_set_eth_interface_mode stored
    // Decide between two free ends with equal preferences: the end with the
    // lower serial number leads (the lower interface index on one device).
    uint64_t serial_number = 0;
    uint16_t interface_index = 0;
};

// Why a link is down; Up when it is not.
enum class LinkOutcome {
    Up,
    NotCabled,         // no cable and no partner
    NotEthernet,       // one end is CAN, LIN or an unknown type
    TypeMismatch,      // the two ends are different kinds of Ethernet
    InvalidMode,       // an end's word cannot run at all (no usable speed or role)
    AnegAgainstFixed,  // one end negotiates, the other does not
    NoCommonSpeed,
    RoleConflict,      // both leader or both follower, forced
    CableFault,        // the cable has a fault put in on purpose (simulated devices)
};

// The resolved link as each end reports it. Running modes are 0 when down.
struct LinkResolution {
    LinkOutcome outcome = LinkOutcome::NotCabled;
    uint16_t running_mode_a = 0;  // speed, full duplex, role, and aneg when negotiated
    uint16_t running_mode_b = 0;

    bool up() const { return outcome == LinkOutcome::Up; }
    Ttw_eth_link_state link_state() const
    {
        return up() ? TW_ETH_LINK_STATE_UP : TW_ETH_LINK_STATE_DOWN;
    }
};

// Resolves a cable between ends a and b.
LinkResolution resolve_link(const LinkEnd &a, const LinkEnd &b);

// An interface without a cable or partner: always down.
LinkResolution resolve_uncabled();

// A few words for the service log, e.g. "role conflict".
std::string_view link_outcome_text(LinkOutcome outcome);
