// The command line's CAN setting for set-can:
//   [bitrate=N] [sample-point=F] [dbitrate=N] [dsample-point=F] [restart-ms=N]
// Rates read as tidewell/can_texts.h reads them (500000, 500k, 2M), sample
// points as ip writes them (0.875 or 87.5%). Every key left out keeps the
// value in force; dbitrate=0 turns the data phase off. Whether the controller
// can run the result is the service's to judge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/can_settings.h"

// What the words named; a field left empty was not given.
struct CanSettingRequest {
    std::optional<uint32_t> bitrate;
    std::optional<uint16_t> sample_point;
    std::optional<uint32_t> data_bitrate;
    std::optional<uint16_t> data_sample_point;
    std::optional<uint32_t> restart_ms;
    bool operator==(const CanSettingRequest &) const = default;
};

// Throws a usage CliError naming the word that is wrong.
CanSettingRequest parse_can_setting(const std::vector<std::string> &words);

// The settings to send: `in_force` with what the request names put over it
// (none in force: a controller without bit timing, which then needs a bit
// rate). Turning the data phase off drops its sample point too. Throws a usage
// CliError where the result names no bit rate, or a data sample point without
// a data phase.
CanSettings settings_to_send(const CanSettingRequest &request, const std::optional<CanSettings> &in_force);

// Where the controller runs other than the request asked (a rate or sample
// point it can only approximate): "bit rate 888.888 kbit/s (asked 920 kbit/s),
// sample point 55.5 % (asked 60 %)"; empty when it runs what was asked. Only
// what the request names is compared.
std::string can_run_difference(const CanSettingRequest &request, const CanSettings &in_force);
