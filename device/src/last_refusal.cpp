#include "tidewell/last_refusal.h"

#include "tidewell/client_api.h"

std::string last_refusal_reason()
{
    char reason[1025];  // the longest text the library carries, and its NUL
    return tw_get_last_refusal_reason(reason, sizeof reason) == TW_STATUS_SUCCESS ? reason : std::string();
}
