// How the members of a simulated CAN bus fare: a member that runs the rates
// of the bus's majority is error-active; one that does not sees every frame as
// an error, turns error-passive and then goes bus-off, and, when it restarts
// by itself after bus-off, goes round that way again. Pure: the same members
// and the same time since the bus last changed always give the same states.
#pragma once

#include <cstdint>
#include <vector>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"

// How long a mismatched member stays error-passive before it goes bus-off.
inline constexpr uint64_t kCanErrorPassiveMs = 1000;
// Its transmit error counter in each phase: at the error-passive limit, then past 255.
inline constexpr uint16_t kCanErrorPassiveTxErrors = 128;
inline constexpr uint16_t kCanBusOffTxErrors = 256;

// The state of each member (settings in force, in member order) `elapsed_ms`
// after any member's settings last changed. The bus's nominal rate is the one
// most members run, its data rate the one most members with a data phase run;
// a tie leaves the bus without that rate, and then no member matches it. A
// member mismatches when its nominal rate, or its data rate where it has one,
// is not the bus's.
std::vector<CanBusState> resolve_can_bus(const std::vector<CanSettings> &members, uint64_t elapsed_ms);
