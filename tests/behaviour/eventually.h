// Waiting for something the service does in its own time (a reload after
// SIGHUP, a log line), without a fixed sleep.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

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
