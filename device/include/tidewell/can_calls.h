// The library's three CAN calls with the records as the window and the command
// line hold them (CanSettings, CanBusState): the size field is filled in here.
// They return the library's status unchanged, leave the output as it was on
// failure, and write nothing to the console; the caller writes the diagnostic
// line under the library function's name.
#pragma once

#include <cstdint>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/types.h"

Ttw_status read_can_settings(uint16_t device, uint16_t interface_, CanSettings &settings);
Ttw_status write_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings);
Ttw_status read_can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state);
