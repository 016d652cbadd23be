// The T1 diagnostics, cable-test and PLCA calls of the client library, for
// callers that hold the records of tidewell/t1_readings.h: the size fields
// are filled in here.
#pragma once

#include <cstdint>

#include "tidewell/t1_readings.h"
#include "tidewell/types.h"

Ttw_status read_eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics);
Ttw_status start_cable_test(uint16_t device, uint16_t interface_);
Ttw_status read_cable_test(uint16_t device, uint16_t interface_, CableTestReport &report);
Ttw_status read_plca(uint16_t device, uint16_t interface_, PlcaReading &reading);
Ttw_status write_plca(uint16_t device, uint16_t interface_, const PlcaSettings &settings);
