// A CAN controller's bus state as every piece but the C boundary holds it, and
// the names the command line, the window and the service log show for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tidewell/types.h"

struct CanBusState {
    Ttw_can_state state = TW_CAN_STATE_STOPPED;
    uint16_t tx_errors = 0;
    uint16_t rx_errors = 0;
    bool operator==(const CanBusState &) const = default;
};

// "stopped", "error-active", "error-warning", "error-passive", "bus-off";
// "unknown" for a value without a name.
std::string_view can_state_name(Ttw_can_state state);
