// What a failed status says about the way to the service: the request never
// got a well-formed answer (a transport failure: no connection, socket,
// time-out or protocol trouble), or the service answered and refused it. The
// library drops its connection on a transport failure; the command line exits
// with "unreachable" for one.
#pragma once

#include "tidewell/types.h"

enum class StatusKind {
    Success,
    TransportFailure,
    Refusal,
};

StatusKind status_kind(Ttw_status status);
