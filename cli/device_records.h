// What the command line reads from the library, as plain values: UTF-8 texts
// and the library's own numbers, free of Qt and of any library call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tidewell/types.h"

struct InterfaceSummary {
    uint16_t index = 0;
    std::string name;
    Ttw_interface_type type = 0;
};

struct DeviceSummary {
    uint16_t index = 0;
    std::string name;
    uint64_t serial = 0;
    std::vector<InterfaceSummary> interfaces; // empty where only the device is needed
};

// The device view: identity data, read without making the device identify itself.
struct DeviceDetails {
    uint16_t index = 0;
    std::string name;
    uint64_t serial = 0;
    std::string firmware_version;
    uint64_t firmware_ean = 0;
    uint64_t hardware_ean = 0;
};

// The interface view: link_state and link_mode mean something only for the
// Ethernet types.
struct InterfaceDetails {
    uint16_t device = 0;
    uint16_t index = 0;
    std::string name;
    Ttw_interface_type type = 0;
    Ttw_eth_link_state link_state = 0;
    uint16_t link_mode = 0;        // the mode the link runs in
    uint16_t configured_modes = 0; // the configured mode word
};
