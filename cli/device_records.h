// What the command line lists, as plain values: UTF-8 texts and the library's
// own numbers, free of Qt and of any library call. The details of one device
// or interface are the detail model's (tidewell/detail_model.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/types.h"

// What a CAN interface runs: its bus state and, where it has bit timing, its settings.
struct CanSummary {
    CanBusState state;
    std::optional<CanSettings> settings = std::nullopt;
};

struct InterfaceSummary {
    uint16_t index = 0;
    std::string name;
    Ttw_interface_type type = 0;
    // Ethernet only: the link state and the mode the link runs in.
    Ttw_eth_link_state link_state = TW_ETH_LINK_STATE_DOWN;
    uint16_t link_mode = 0;
    // CAN, CAN FD and CAN XL, when the service tells.
    std::optional<CanSummary> can = std::nullopt;
};

struct DeviceSummary {
    uint16_t index = 0;
    std::string name;
    uint64_t serial = 0;
    std::vector<InterfaceSummary> interfaces; // empty where only the device is needed
};
