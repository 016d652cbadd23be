// What a T1 or T1S port reports beyond its link, as the service answers it
// and the library and the command line carry it: the diagnostics, a cable
// test's state and result, and the PLCA settings with their status and the
// segment check's findings. Plain records; the words and rules are in
// phy_diagnostics.h, plca_settings.h and plca_segment.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/phy_diagnostics.h"
#include "tidewell/plca_settings.h"

struct EthDiagnostics {
    std::optional<SignalQuality> sqi;           // absent while down or without SQI
    std::optional<LinkDownReason> link_down;    // absent while up or when the driver gives none
    std::optional<uint32_t> link_down_count;    // where the PHY counts them
    bool operator==(const EthDiagnostics &) const = default;
};

// A port's cable test: none run yet, running, or done with a result per pair.
enum class CableTestState : uint8_t { none = 0, running = 1, done = 2 };
inline constexpr size_t kMaxCablePairs = 4;

struct CableTestReport {
    CableTestState state = CableTestState::none;
    std::vector<CablePairResult> pairs;  // when done; at most kMaxCablePairs
    bool operator==(const CableTestReport &) const = default;
};

// Texts of the segment check are short; a segment has a bounded number of them.
inline constexpr size_t kMaxSegmentProblems = 16;

struct PlcaReading {
    PlcaSettings settings;
    bool status_up = false;
    // The segment check's findings; absent when the port is on no known segment.
    std::optional<std::vector<std::string>> segment_problems;
    bool operator==(const PlcaReading &) const = default;
};
