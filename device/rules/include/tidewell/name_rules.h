// What a device or interface name may be. The service refuses with it and
// checks its configuration and state file with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tidewell/types.h"

inline constexpr size_t kMaxNameBytes = 63;

// 0 for a valid name: 1 to 63 bytes of UTF-8 without control characters.
// Otherwise TW_STATUS_INVALID_ARGUMENT (empty, or a control character),
// TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT (above 63 bytes) or
// TW_STATUS_INVALID_UTF8 (malformed, overlong or surrogate sequences).
Ttw_status check_name(std::string_view name);

// Text from outside (the kernel's interface names and aliases) as the system
// shows it: every ill-formed UTF-8 sequence (as next_utf8 reads it) and every
// control character becomes U+FFFD; the rest stays. The length is kept as it
// comes (each replaced character takes 3 bytes).
std::string printable_name(std::string_view text);

// Text cut to at most 63 bytes, on a character boundary (a multi-byte UTF-8
// sequence is dropped whole, never split).
std::string clipped_name(std::string text);
