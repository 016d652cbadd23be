// The client library initialised for one test and shut down after it, so no
// connection or reconnect hold-off leaks from one test into the next.
#pragma once

#include "tidewell/client_api.h"

struct LibrarySession {
    LibrarySession() { tw_client_init(); }
    ~LibrarySession() { tw_client_shutdown(); }
    LibrarySession(const LibrarySession &) = delete;
    LibrarySession &operator=(const LibrarySession &) = delete;
};
