// The time left for one library call.
#pragma once

#include <chrono>

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds budget) : end_(Clock::now() + budget) {}

    // Milliseconds left, rounded up, 0 once passed: a timeout for poll().
    int remaining_ms() const;
    bool passed() const { return Clock::now() >= end_; }

private:
    Clock::time_point end_;
};
