// Turns one decoded request into its reply by asking the device backend.
#pragma once

#include "devices/device_backend.h"
#include "protocol/messages.h"

protocol::Reply handle_request(DeviceBackend &backend, const protocol::Request &request);
