// How pellionctl shows what a T1 or T1S port reports beyond its link: the
// rows `show` adds after the detail list's, and the JSON values. Pure: the
// records in, rows and JSON out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tidewell/detail_model.h"
#include "tidewell/t1_readings.h"

// "SQI" (6/7) when there is a reading; "Link down reason" (with its detail
// and count) while the link is down and the driver says why.
std::vector<DetailRow> diagnostics_rows(const EthDiagnostics &diagnostics);
// The PLCA rows of a 10BASE-T1S port: on/off, the values, the status and the
// segment check's findings.
std::vector<DetailRow> plca_rows(const PlcaReading &reading);
// One row per pair: "Pair A" "short at 4.5 m".
std::vector<DetailRow> cable_test_rows(const CableTestReport &report);

// One-line texts for `watch`: "6/7" or "(none)"; "autoneg (no-partner-detected)"
// or "(none)"; "running", "A ok; B short at 4.5 m" or "(none)"; "on, node 1 of
// 8, TO timer 32, burst 0/128, up; no coordinator" or "(none)".
std::string sqi_text(const std::optional<SignalQuality> &sqi);
std::string link_down_text(const std::optional<LinkDownReason> &reason);
std::string cable_test_text(const std::optional<CableTestReport> &report);
std::string plca_text(const std::optional<PlcaReading> &reading);

// {"value": 6, "max": 7} or null.
nlohmann::ordered_json sqi_json(const std::optional<SignalQuality> &sqi);
// {"reason": "no-cable", "detail": null} or null.
nlohmann::ordered_json link_down_json(const std::optional<LinkDownReason> &reason);
// The "plca" object, or null for a port without PLCA.
nlohmann::ordered_json plca_json(const std::optional<PlcaReading> &reading);
// [{"pair": "A", "result": "ok", "fault_length_m": null}, ...]
nlohmann::ordered_json cable_pairs_json(const CableTestReport &report);
