// Why the service refused the library call just made, when it said: the C
// boundary's per-thread reason (tw_get_last_refusal_reason) as a string. Read
// it right after the refused call, before another call replaces it.
#pragma once

#include <string>

// Empty when the last call was not refused, or was refused without a reason.
std::string last_refusal_reason();
