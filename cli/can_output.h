// What show prints about a CAN interface for scripts: the "can" object. (Its
// rows for people are the detail model's.)
#pragma once

#include <nlohmann/json.hpp>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/detail_model.h"

#include <optional>

// In place of the CAN rows, from a service too old to tell them (protocol 1).
DetailRow can_needs_newer_service_row();

// {"bitrate", "sample_point" (a fraction), "data_bitrate", "data_sample_point"
// (both null without a data phase), "state", "tx_errors", "rx_errors", "restart_ms"};
// the settings' fields null without settings.
nlohmann::ordered_json can_json(const std::optional<CanSettings> &settings, const CanBusState &state);
