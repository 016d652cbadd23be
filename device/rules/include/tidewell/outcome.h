// What became of a request: its status and, for a refusal, why, in a few
// words for the person who asked. Status and reason travel together from
// wherever a refusal arises (a rule, a backend, the kernel's answer) to the
// reply, so a reason is never read from a slot a later call overwrote.
#pragma once

#include <string>
#include <utility>

#include "tidewell/types.h"

struct Outcome {
    Ttw_status status = TW_STATUS_SUCCESS;
    std::string reason;  // empty when none is known (and on success)

    Outcome() = default;
    // A bare status is an outcome without a reason.
    Outcome(Ttw_status status_) : status(status_) {}
    Outcome(Ttw_status status_, std::string reason_) : status(status_), reason(std::move(reason_)) {}

    bool failed() const { return status != TW_STATUS_SUCCESS; }
    bool operator==(const Outcome &) const = default;
};
