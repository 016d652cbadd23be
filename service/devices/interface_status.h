// The one place that decides an interface's reported status: its type and, for
// Ethernet, the link state and the mode the link runs in. Cabled interfaces
// settle their link from both ends' configured modes.
#pragma once

#include <cstddef>

#include "devices/device_model.h"

// The status record of interface `interface_` of device `device` (both valid).
Ttw_interface_status interface_status_of(const DeviceSet &devices, size_t device, size_t interface_);
