/*
 * Sorts status codes into success, transport failure and refusal. Any code not listed counts as a
 * refusal, so a new transport error must be added to the list to be treated as one.
 */
#include "tidewell/status_kind.h"

StatusKind status_kind(Ttw_status status)
{
    switch (status) {
    case TW_STATUS_SUCCESS:
        return StatusKind::Success;
    case TW_STATUS_TIMED_OUT:
    case TW_STATUS_NOT_CONNECTED:
    case TW_STATUS_UNKNOWN_NETWORK_ERROR:
    case TW_STATUS_UNABLE_TO_CONNECT:
    case TW_STATUS_UNABLE_TO_OPEN_SOCKET:
    case TW_STATUS_SOCKET_WRITE_ERROR:
    case TW_STATUS_SOCKET_READ_ERROR:
    case TW_STATUS_PROTOCOL_ERROR:
    case TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE:
        return StatusKind::TransportFailure;
    default:
        return StatusKind::Refusal;
    }
}
