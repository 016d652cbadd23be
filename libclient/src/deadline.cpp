/*
 * Converts the time left to whole milliseconds, so 0.2 ms gives 1.
 */
#include "deadline.h"

int Deadline::remaining_ms() const
{
    const auto left = end_ - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}
