// The status record an interface reports, built the same way by every backend.
#pragma once

#include <cstdint>

#include "tidewell/types.h"

// The record of an interface of `type`: the link state and the running mode
// word count only for the Ethernet types (`running` is 0 while down).
Ttw_interface_status interface_status_record(Ttw_interface_type type, bool link_up, uint16_t running);
