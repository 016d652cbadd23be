// Turns one decoded request into its reply by asking the backend that holds
// the device.
#pragma once

#include <optional>

#include "devices/device_backend.h"
#include "server/device_numbering.h"
#include "protocol/messages.h"

// A set the backend carried out also fills `change`: its reply may go out only
// once the change is durable.
protocol::Reply handle_request(DeviceNumbering &devices, const protocol::Request &request,
                               std::optional<AppliedChange> &change);

// The reply of a refused or resultless `op`: its status, and the reason of a
// refusal (cut to the protocol's text size); no result.
protocol::Reply reply_of(protocol::Operation op, const Outcome &outcome);
