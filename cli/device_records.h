// What the command line lists, as plain values: UTF-8 texts and the library's
// own numbers, free of Qt and of any library call. The details of one device
// or interface are the detail model's (tidewell/detail_model.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tidewell/types.h"

struct InterfaceSummary {
    uint16_t index = 0;
    std::string name;
    Ttw_interface_type type = 0;
    // Ethernet only: the link state and the mode the link runs in.
    Ttw_eth_link_state link_state = TW_ETH_LINK_STATE_DOWN;
    uint16_t link_mode = 0;
};

struct DeviceSummary {
    uint16_t index = 0;
    std::string name;
    uint64_t serial = 0;
    std::vector<InterfaceSummary> interfaces; // empty where only the device is needed
};
