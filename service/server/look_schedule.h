// When news from outside the service is read: at most one look per gap,
// however many notifications come. News inside the gap waits for its end and
// is read together with whatever else came meanwhile. Pure: the caller passes
// the time.
#pragma once

#include <chrono>
#include <optional>

#include "devices/changed_parts.h"

class LookSchedule {
public:
    using Clock = std::chrono::steady_clock;

    explicit LookSchedule(Clock::duration gap) : gap_(gap) {}

    void add(const ChangedParts &news) { waiting_.add(news); }
    // When the waiting news may be read; none while nothing waits.
    std::optional<Clock::time_point> due() const;
    // The news, once due at `now` (then the next gap starts); nothing before.
    ChangedParts take(Clock::time_point now);
    // A look that read everything covered the waiting news.
    void forget() { waiting_ = {}; }

private:
    Clock::duration gap_;
    ChangedParts waiting_;
    std::optional<Clock::time_point> last_look_;
};
