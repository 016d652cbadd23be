// The detail list's rows as the window reads them: showing a device's details
// makes it identify itself first, and a failed call writes its console line
// before the caller shows the one "Error" row.
#pragma once

#include <cstdint>
#include <vector>

#include "tidewell/detail_model.h"

// Throws DetailReadError at the first failed call, after its console line.
std::vector<DetailRow> read_device_detail_rows(uint16_t device);
std::vector<DetailRow> read_interface_detail_rows(uint16_t device, uint16_t interface_);
