// Faults the service injects on purpose, for tests that need a slow, failing
// or disconnecting service without mocking the socket. Configured in the
// [faults] table of the config (read by config/fault_config.h); empty (no
// faults) by default.
//
//   [faults]
//   drop_connection_after = 3            # answer 3 requests per connection, drop at the 4th
//   [[faults.delay]]
//   operation = "tw_get_serial_number"   # the library function's name
//   milliseconds = 300
//   [[faults.status]]
//   operation = "tw_get_device_name"
//   status = "TW_STATUS_OPERATION_FAILED" # a status name or its number
//   device = 1                           # optional: only this device index
//   interface = 0                        # optional: only this interface index
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "protocol/messages.h"
#include "tidewell/types.h"

// A request matching `operation` (and the device and interface when given)
// is answered with `status` and not carried out.
struct ForcedStatus {
    protocol::Operation operation = protocol::Operation::scan_for_devices;
    std::optional<uint16_t> device;
    std::optional<uint16_t> interface_;
    Ttw_status status = TW_STATUS_OPERATION_FAILED;
};

struct FaultInjection {
    std::map<protocol::Operation, std::chrono::milliseconds> delays;
    std::vector<ForcedStatus> forced_statuses;
    std::optional<uint32_t> drop_connection_after;  // requests answered per connection

    bool empty() const
    {
        return delays.empty() && forced_statuses.empty() && !drop_connection_after;
    }

    // How long the reply to `request` is held back; zero when not delayed.
    std::chrono::milliseconds delay_for(const protocol::Request &request) const;
    // The status forced on `request`, if a rule matches (the first one wins).
    std::optional<Ttw_status> forced_status_for(const protocol::Request &request) const;
    // True when a connection that already answered `answered` requests must be
    // dropped instead of answering the next one.
    bool drops_connection(uint32_t answered) const;
};
