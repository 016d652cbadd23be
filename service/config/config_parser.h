// Reads the TOML configuration that describes the simulated devices. A broken
// configuration gives one message naming the file, the line and the problem,
// e.g. "bench.toml:12: interface type \"CANFD\" is not one of T1, T1S, ...".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "devices/device_model.h"
#include "devices/fault_injection.h"
#include "devices/host/host_selection.h"

struct ConfigResult {
    DeviceSet devices;
    FaultInjection faults;  // the [faults] table; none without one
    std::optional<HostSelection> host;  // the [host] table: host interfaces to serve
    std::string error;  // empty when the configuration is valid
    bool ok() const { return error.empty(); }
};

// Parses configuration text; file_name only labels the messages.
ConfigResult parse_config(std::string_view text, std::string_view file_name);

// Reads and parses a configuration file.
ConfigResult load_config_file(const std::string &path);

// The interface type named in a configuration ("T1", "CAN_FD", ...); false for
// an unknown name.
bool interface_type_from_name(std::string_view name, Ttw_interface_type &type);
