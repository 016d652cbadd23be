// The client library initialised for one test and shut down after it, so no
// connection or reconnect hold-off leaks from one test into the next.
#pragma once

#include "tidewell/client_api.h"

struct ScopedLibrary {
    ScopedLibrary() { tw_client_init(); }
    ~ScopedLibrary() { tw_client_shutdown(); }
    ScopedLibrary(const ScopedLibrary &) = delete;
    ScopedLibrary &operator=(const ScopedLibrary &) = delete;
};
