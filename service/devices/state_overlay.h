// The remembered names, modes and CAN settings laid over the configured
// devices, at start and at every reload.
#pragma once

#include "devices/device_model.h"
#include "state/persisted_state.h"

// An entry that no longer fits (device or interface gone, a mode or CAN
// setting the type cannot run, an invalid name) is skipped; one the rules
// refuse is logged.
void apply_state(DeviceSet &devices, const PersistedState &state);
