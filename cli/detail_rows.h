// The rows of the window's detail list, item and data, for a device or an
// interface: the same items and texts, so the command line and the window
// read alike.
#pragma once

#include <string>
#include <vector>

#include "device_records.h"

struct DetailRow {
    std::string item;
    std::string data;
};

// "Serial number" (unsigned decimal), "Firmware version", "Firmware EAN" and
// "Hardware EAN" (upper-case hex, no prefix), "Device id" (the index in hex).
std::vector<DetailRow> device_detail_rows(const DeviceDetails &device);

// "Type"; for the Ethernet types also "Link state", "Link mode" ("(link down)"
// unless the link is up) and "Configured mode(s)".
std::vector<DetailRow> interface_detail_rows(const InterfaceDetails &interface_);

// The text of the "Link mode" row.
std::string link_mode_text(Ttw_eth_link_state link_state, uint16_t link_mode);
