// What a simulated interface can run beyond the mode-word rule: one
// configured without auto-negotiation (as most 100BASE-T1 PHYs are) runs
// fixed words only, like a host port whose driver lacks it
// (tidewell/forced_role_rule.h). Pure.
#pragma once

#include <cstdint>
#include <string>

#include "devices/device_model.h"

// Why `port` cannot run `mode` (a word the mode-word rule accepts); empty when it can.
std::string capability_refusal_reason(const SimInterface &port, uint16_t mode);

// The speed a port of this type runs fixed when nothing else is said: 100
// Mbit/s, 10 on 10BASE-T1S.
uint16_t fixed_speed_bit(Ttw_interface_type type);
