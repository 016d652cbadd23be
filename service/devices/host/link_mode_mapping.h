// The mode word against the kernel's link settings: which interface type the
// kernel's link modes make, which link-modes write a configured word becomes,
// and which words the kernel's settings read back as. Pure.
//
// Roles (the kernel's leader/follower configuration) follow the word's role
// stance (tidewell/mode_word_roles.h), as the simulated link resolution does:
// forced and preferred roles as they are, a free word a preferred follower.
// An interface without a leader/follower setting (10BASE-T1S, most BASE-T)
// gets none; its word's roles are kept by the service only.
#pragma once

#include <cstdint>
#include <string>

#include "devices/host/ethtool_messages.h"
#include "devices/host/rtnl_link_messages.h"
#include "tidewell/interface_status_record.h"
#include "tidewell/types.h"

// The Ethernet type the supported link modes make: any 100/1000BASE-T1 mode
// gives T1, any 10BASE-T1S mode T1S, anything else BASE-T.
Ttw_interface_type ethernet_type_of(const LinkModeBits &supported);

// Whether 10BASE-T1L is the port's only medium. No interface type stands for
// it (10 Mbit/s point to point, with roles): such a port is not served.
bool only_10base_t1l(const LinkModeBits &supported);

// The type an interface is served as; false when it is not served (loopback,
// neither Ethernet nor CAN, 10BASE-T1L only). `modes` is what LINKMODES_GET
// said, if anything.
bool interface_type_of(const HostLink &link, const LinkModesInfo *modes, Ttw_interface_type &type);

// The link-modes write for `word` on an interface of `type` whose settings are
// now `now`: 0, or the refusal (the word's own check first, then the port's
// role rule (port_role_rule.h), then a speed the
// interface does not support, fixed or negotiated, or a port that names no
// modes at all: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE). A port whose
// leader/follower setting reads "unknown" gets the word's role like any other.
Ttw_status request_for_word(Ttw_interface_type type, uint16_t word, const LinkModesInfo &now,
                            LinkModesRequest &request);

// Why request_for_word refuses a word its own check passes, in words: the
// port's role rule (port_role_rule.h), else the speeds it lacks.
std::string word_refusal_reason(Ttw_interface_type type, uint16_t word, const LinkModesInfo &now);

// Whether the kernel's settings `after` are what `request` asked for, by the
// configuration: auto-negotiation on or off, the advertised modes, the fixed
// speed and duplex where the driver reports them (only while the link is up:
// one that is down or restarting reports neither, and refuses nothing).
bool request_taken(const LinkModesRequest &request, const LinkModesInfo &after);

// Whether `after` differs from `request` in the leader/follower setting
// alone. The kernel reports the setting the PHY took at its last poll, so a
// role just written shows only after the next one: up to kRolePollWaits
// reads 100 ms apart are worth waiting for it.
bool only_role_pending(const LinkModesRequest &request, const LinkModesInfo &after);
constexpr int kRolePollWaits = 15;

// The write that puts the settings of `before` back (after a write the
// kernel took only in part), never a preferred role on a T1 PHY without
// auto-negotiation (its driver would halt it). A fixed speed and duplex the
// driver did not report come from `served_word`, the configured word served
// before.
LinkModesRequest request_restoring(Ttw_interface_type type, const LinkModesInfo &before, uint16_t served_word);

// The configured word the kernel's settings read as (a fixed word without
// speed and duplex while the link is down: the driver reports neither).
uint16_t configured_word(Ttw_interface_type type, const LinkModesInfo &settings);

// The mode the link runs in: speed, duplex, role and the aneg bit; 0 when down.
// A driver that reports no role state (nxp-tja11xx) runs its forced role.
uint16_t running_word(const LinkModesInfo &settings, bool link_up);
