// Why the request being handled was refused, in a few words for the person
// who asked: noted where a backend decides the refusal, taken by the request
// handler into the reply. A thread handles one request at a time, so one slot
// per thread is enough (as with errno).
#pragma once

#include <cstdint>
#include <string>

#include "tidewell/types.h"

// Replaces any reason noted before.
void note_refusal(std::string reason);
// The reason noted since the last take, or empty; the slot is empty afterwards.
std::string take_refusal();

// check_mode_word, noting the reason of a refusal.
Ttw_status check_mode_word_noting_reason(Ttw_interface_type type, uint16_t mode);
