/*
 * Sorts a call's status by two separate questions: is the connection still usable, and should the
 * next connection attempt wait.
 */
#include "failure_policy.h"

#include "tidewell/status_kind.h"

bool drops_connection(Ttw_status status)
{
    return status_kind(status) == StatusKind::TransportFailure;
}

bool holds_off_reconnect(Ttw_status status)
{
    return status == TW_STATUS_TIMED_OUT || status == TW_STATUS_UNABLE_TO_CONNECT ||
           status == TW_STATUS_UNABLE_TO_OPEN_SOCKET || status == TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE;
}
