// The one place that decides what a failed call does to the connection.
#pragma once

#include "tidewell/types.h"

// True when the connection must be dropped after a call ended with `status`:
// every transport failure (tidewell/status_kind.h), since the stream position
// is no longer known. A service-side refusal in a well-formed reply keeps the connection.
bool drops_connection(Ttw_status status);

// True when, after `status`, the library waits before trying to reach the
// service again (fail fast): the service is absent, refuses this client's
// protocol, or does not answer in time.
bool holds_off_reconnect(Ttw_status status);
