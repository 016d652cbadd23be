// Which leader/follower settings a port's PHY can run, from what the kernel
// reports of it, and the reason a mode word asks for one it cannot. Pure.
//
// 100BASE-T1 PHYs have no auto-negotiation (their supported modes lack
// Autoneg) and take forced roles only: their kernel drivers answer a
// preferred role with success, then fail it at the PHY's next poll and halt
// the PHY (link down until another value and an interface down/up), and 6.1
// takes an auto-negotiation word on them that they never run. Such words are
// refused before the kernel is asked. A T1 port that reports no
// leader/follower setting (one never brought up since boot, on some kernels)
// would run no role written now: refused too, saying what to do. BASE-T
// copper keeps preferred roles (phylib's generic 1000BASE-T code runs them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devices/host/ethtool_messages.h"
#include "tidewell/types.h"

// The reason the port whose settings are `now` cannot run `word`'s
// auto-negotiation or roles; nothing when it can.
std::optional<std::string> role_refusal(Ttw_interface_type type, uint16_t word, const LinkModesInfo &now);
