// The link of one interface of the device set: resolved against the far end of
// its cable, against its simulated partner, or down when it has neither. Read
// afresh from both ends' configured modes on every status request, so a mode
// change at either end shows at both ends at once.
#pragma once

#include <cstddef>

#include "devices/device_model.h"
#include "devices/link_resolution.h"

// The link seen from interface `interface_` of device `device` (both valid):
// running_mode_a is this interface's running mode, running_mode_b the far end's.
LinkResolution resolve_interface_link(const DeviceSet &devices, size_t device, size_t interface_);
