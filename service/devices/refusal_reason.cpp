/*
 * Holds one pending refusal text per thread; taking it moves it out, so a noted reason is handed
 * over at most once.
 */
#include "devices/refusal_reason.h"

#include <utility>

#include "tidewell/mode_word_rule.h"

namespace {
thread_local std::string noted;
} // namespace

void note_refusal(std::string reason)
{
    noted = std::move(reason);
}

std::string take_refusal()
{
    return std::exchange(noted, {});
}

Ttw_status check_mode_word_noting_reason(Ttw_interface_type type, uint16_t mode)
{
    const Ttw_status status = check_mode_word(type, mode);
    // Success leaves an earlier note in place.
    if (status != TW_STATUS_SUCCESS)
        note_refusal(mode_word_refusal_reason(type, mode));
    return status;
}
