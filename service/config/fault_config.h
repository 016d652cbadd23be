// Reads the [faults] table of the configuration into the fault model
// (devices/fault_injection.h); see there for the keys.
#pragma once

#include <toml++/toml.h>

#include "devices/fault_injection.h"

// Throws TomlError (base/toml_reading.h) naming the problem and its line.
FaultInjection read_faults_table(const toml::table &faults);
