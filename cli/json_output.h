// What each command prints for scripts (--json). Field names are stable;
// numbers are JSON numbers; codes come as {"value": n, "name": text}.
#pragma once

#include <nlohmann/json.hpp>

#include "cli_error.h"
#include "device_records.h"
#include "tidewell/detail_model.h"

// Objects keep their fields in the order written here, so the output reads
// like the tables; scripts should still look fields up by name.
using OutputJson = nlohmann::ordered_json;

// {"devices": [{"index", "name", "serial_number", "interfaces": [{"index",
// "name", "type": {"value", "name"}, "link_state", "link_mode"}]}]}, the link
// fields as in interface_json.
OutputJson listing_json(const std::vector<DeviceSummary> &devices);

// {"device", "name", "serial_number", "firmware_version", "firmware_ean",
// "hardware_ean"}
OutputJson device_json(const std::string &name, const DeviceDetails &device);

// {"device", "interface", "name", "type", "ethernet", "link_state",
// "link_mode", "configured_modes"}; the last three are null for a type that is
// not Ethernet, and link_mode is null while the link is not up.
OutputJson interface_json(const std::string &name, const InterfaceDetails &interface_);

// {"word", "text", "setting"}: the configured mode word, its text as in the
// detail list, and its mode setting (null when no setting expresses it).
OutputJson configured_modes_json(uint16_t word);

// {"error": {"exit_code", "kind", "message", "function", "status"}}; function
// and status are null unless a library call failed.
OutputJson error_json(const CliError &error);
