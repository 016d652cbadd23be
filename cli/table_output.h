// What each command prints for people (without --json).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device_records.h"
#include "tidewell/detail_model.h"

// One row per device and one per interface, with an ADDRESS column ("0",
// "0/1") that the other commands accept as it stands. With no device, the
// window's "No Norvane Pellion interfaces found." line.
std::string listing_table(const std::vector<DeviceSummary> &devices);

// Item and data in two columns.
std::string detail_table(const std::vector<DetailRow> &rows);

// "0/1" for an interface, "0" for a device.
std::string address_text(uint16_t device, const std::optional<uint16_t> &interface_);
