// A kernel error (errno) as the status a library call answers.
#pragma once

#include <string>

#include "devices/host/netlink_ack.h"
#include "tidewell/outcome.h"
#include "tidewell/types.h"

// Whether the call addressed a whole device or one interface: a vanished
// interface is an unknown device to the former and an unknown interface to the latter.
enum class ErrorScope { device, interface_ };

// Not supported -> TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE; not
// permitted -> TW_STATUS_OPERATION_NOT_PERMITTED; no such device ->
// TW_STATUS_UNKNOWN_INTERFACE (or _DEVICE); invalid -> TW_STATUS_INVALID_ARGUMENT;
// timed out -> TW_STATUS_TIMED_OUT; anything else
// -> TW_STATUS_OPERATION_FAILED. 0 stays TW_STATUS_SUCCESS.
Ttw_status status_from_errno(int error, ErrorScope scope);

// A refusal as the log gives it: the error's text, then the kernel's own
// explanation in parentheses when it gave one ("Invalid argument (...)").
std::string refusal_text(int error, const std::string &explanation);

// The kernel's refusal `ack` of `what` ("the kernel refused the alias of
// eth0") as an outcome: its status, and the reason with the kernel's text.
Outcome kernel_refusal(const NetlinkAck &ack, ErrorScope scope, const std::string &what);
