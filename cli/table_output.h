// What each command prints for people (without --json).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device_records.h"
#include "tidewell/detail_model.h"

// One row per device and one per interface, with an ADDRESS column ("0",
// "0/1") that the other commands accept as it stands, and for interfaces the
// link state ("up", "down", "-" for CAN and LIN) and the running mode in short
// form ("-" unless the link is up). With no device, the window's "No Norvane
// Pellion interfaces found." line.
std::string listing_table(const std::vector<DeviceSummary> &devices);

// A mode word in a few words: speeds, "half" for half duplex only, the role,
// "aneg" when negotiated: "1000M leader aneg", "10M". "-" for no bits at all.
std::string short_link_mode(uint16_t word);

// Item and data in two columns.
std::string detail_table(const std::vector<DetailRow> &rows);

// "0/1" for an interface, "0" for a device.
std::string address_text(uint16_t device, const std::optional<uint16_t> &interface_);
