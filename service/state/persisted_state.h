// What the service remembers between runs: the names, configured link modes,
// CAN and PLCA settings changed through the library, keyed by serial number and interface index so
// that they survive a reordered configuration. Pure text conversions; the file
// itself is StateStore's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tidewell/can_settings.h"
#include "tidewell/plca_settings.h"

struct InterfaceState {
    std::optional<std::string> name;
    std::optional<uint16_t> mode;
    std::optional<CanSettings> can;
    std::optional<PlcaSettings> plca;
    bool operator==(const InterfaceState &) const = default;
};

struct DeviceState {
    std::optional<std::string> name;
    std::map<uint16_t, InterfaceState> interfaces;
    bool operator==(const DeviceState &) const = default;
};

// By serial number.
using PersistedState = std::map<uint64_t, DeviceState>;

// The state file's text (TOML).
std::string format_state(const PersistedState &state);

// Nothing, with `problem` set, when the text is not a state file.
std::optional<PersistedState> parse_state(std::string_view text, std::string &problem);
