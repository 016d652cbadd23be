// The reason the service gave for refusing the calling thread's most recent
// call (tw_get_last_refusal_reason). Each exported call empties it first; a
// refused reply fills it.
#pragma once

#include <string>

std::string &calling_thread_refusal();
