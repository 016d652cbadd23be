// The one rule for CAN bit-timing settings: which settings a CAN, CAN FD or
// CAN XL controller accepts, what a controller starts with, and the sample
// point it takes when asked for its default. The service refuses with it, the
// configuration and the state file are checked with it.
#pragma once

#include <cstdint>
#include <string>

#include "tidewell/types.h"

// A CAN interface's settings as every piece but the C boundary holds them
// (Ttw_can_settings without its size field). Sample points in 1/1000.
struct CanSettings {
    uint32_t bitrate = 0;
    uint16_t sample_point = 0;
    uint32_t data_bitrate = 0;  // 0: no data phase (classic CAN, or FD with rate switching off)
    uint16_t data_sample_point = 0;
    uint32_t restart_ms = 0;  // 0: no automatic restart after bus-off
    bool operator==(const CanSettings &) const = default;
};

// Rates in bit/s every CAN controller runs: nominal 5 kbit/s to 1 Mbit/s;
// the data phase up to 8 Mbit/s on CAN FD and 20 Mbit/s on CAN XL.
inline constexpr uint32_t kCanMinBitrate = 5'000;
inline constexpr uint32_t kCanMaxBitrate = 1'000'000;
inline constexpr uint32_t kCanFdMaxDataBitrate = 8'000'000;
inline constexpr uint32_t kCanXlMaxDataBitrate = 20'000'000;

// 0 when a controller of this type may be given `settings`. Otherwise:
// TW_STATUS_INVALID_INTERFACE for a type that is not CAN, CAN FD or CAN XL;
// TW_STATUS_INVALID_ARGUMENT for no nominal rate or a sample point of 1000 or
// more; TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE for a rate outside the
// ranges above or data-phase fields on classic CAN; TW_STATUS_INVALID_COMBINATION
// for a data sample point without a data rate, or a data rate below the nominal one.
Ttw_status check_can_settings(Ttw_interface_type type, const CanSettings &settings);

// Why check_can_settings refuses `settings`, in a few words for people (the
// service sends it with the refusal), e.g. "classic CAN has no data phase";
// empty when they are accepted.
std::string can_settings_refusal_reason(Ttw_interface_type type, const CanSettings &settings);

// What a controller of the type runs when the configuration names nothing:
// 500 kbit/s, and on CAN FD and CAN XL a 2 Mbit/s data phase; sample points
// as default_sample_point gives them.
CanSettings default_can_settings(Ttw_interface_type type);

// The sample point a controller takes for "0: its default" at a rate, in
// 1/1000: 87.5 % up to 500 kbit/s, 80 % up to 800 kbit/s, 75 % above.
uint16_t default_sample_point(uint32_t bitrate);

// `settings` with each sample point of 0 replaced by its default (a data
// sample point only where there is a data rate): what the controller runs.
CanSettings settings_in_force(const CanSettings &settings);
