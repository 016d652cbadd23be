// What show and set-can print about a CAN interface: rows for people and the
// "can" object for scripts.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/detail_model.h"

#include <optional>

// "Bit rate", "Sample point", "Data bit rate" (CAN FD and CAN XL only), "Bus
// state", "Error counters". Without settings (a controller without bit
// timing, as a virtual CAN) the bit rate reads "(no bit timing)" alone.
std::vector<DetailRow> can_rows(Ttw_interface_type type, const std::optional<CanSettings> &settings,
                                const CanBusState &state);

// In place of the CAN rows, from a service too old to tell them (protocol 1).
DetailRow can_needs_newer_service_row();

// The settings rows alone, with "Restart after bus-off": what set-can put in force.
std::vector<DetailRow> can_setting_rows(Ttw_interface_type type, const CanSettings &settings);

// {"bitrate", "sample_point" (a fraction), "data_bitrate", "data_sample_point"
// (both null without a data phase), "state", "tx_errors", "rx_errors", "restart_ms"};
// the settings' fields null without settings.
nlohmann::ordered_json can_json(const std::optional<CanSettings> &settings, const CanBusState &state);
