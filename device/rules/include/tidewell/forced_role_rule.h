// The rule for a port without auto-negotiation, as most 100BASE-T1 PHYs
// are: it runs fixed words only, whose one role is forced; an
// auto-negotiation word, a free or a preferred role it cannot run. The host
// backend applies it to ports whose kernel driver lacks auto-negotiation, the
// simulated backend to interfaces configured without it.
#pragma once

#include <cstdint>
#include <string>

// Why a port without auto-negotiation cannot run `word` ("this 100BASE-T1
// PHY has no auto-negotiation: choose one role, e.g. fixed 100 leader", with
// `port` and `speed` filled in); empty when it can.
std::string without_aneg_refusal_reason(uint16_t word, const std::string &port, unsigned speed);

// The word such a port starts with when the configuration names none: fixed
// at `speed_bit`, full duplex, follower (the usual strap).
uint16_t default_word_without_aneg(uint16_t speed_bit);
