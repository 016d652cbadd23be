/*
 * Maps a CAN controller state to its fixed English name, with "unknown" for any value without a
 * case here.
 */
#include "tidewell/can_bus_state.h"

std::string_view can_state_name(Ttw_can_state state)
{
    switch (state) {
    case TW_CAN_STATE_STOPPED: return "stopped";
    case TW_CAN_STATE_ERROR_ACTIVE: return "error-active";
    case TW_CAN_STATE_ERROR_WARNING: return "error-warning";
    case TW_CAN_STATE_ERROR_PASSIVE: return "error-passive";
    case TW_CAN_STATE_BUS_OFF: return "bus-off";
    default: return "unknown";
    }
}
