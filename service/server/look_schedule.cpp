#include "server/look_schedule.h"

std::optional<LookSchedule::Clock::time_point> LookSchedule::due() const
{
    if (waiting_.empty())
        return std::nullopt;
    return last_look_ ? *last_look_ + gap_ : Clock::time_point{};
}

ChangedParts LookSchedule::take(Clock::time_point now)
{
    const auto when = due();
    if (!when || now < *when)
        return {};
    last_look_ = now;
    ChangedParts news;
    std::swap(news, waiting_);
    return news;
}
