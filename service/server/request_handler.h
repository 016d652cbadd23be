// Turns one decoded request into its reply by asking the device backend.
#pragma once

#include <optional>

#include "devices/device_backend.h"
#include "protocol/messages.h"

// A set the backend carried out also fills `change`: its reply may go out only
// once the change is durable.
protocol::Reply handle_request(DeviceBackend &backend, const protocol::Request &request,
                               std::optional<AppliedChange> &change);
