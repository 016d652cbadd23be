// The client library initialised for one test and shut down after it, so no
// connection or reconnect hold-off leaks from one test into the next.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "tidewell/client_api.h"

struct LibrarySession {
    LibrarySession() { tw_client_init(); }
    ~LibrarySession() { tw_client_shutdown(); }
    LibrarySession(const LibrarySession &) = delete;
    LibrarySession &operator=(const LibrarySession &) = delete;
};

// Polls `done` every 20 ms until it holds or `limit` passes; its last answer.
inline bool eventually(const std::function<bool()> &done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
