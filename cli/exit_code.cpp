#include "exit_code.h"

ExitCode exit_code_for_status(Ttw_status status)
{
    switch (status) {
    case TW_STATUS_SUCCESS:
        return ExitCode::Ok;
    case TW_STATUS_TIMED_OUT:
    case TW_STATUS_NOT_CONNECTED:
    case TW_STATUS_UNKNOWN_NETWORK_ERROR:
    case TW_STATUS_UNABLE_TO_CONNECT:
    case TW_STATUS_UNABLE_TO_OPEN_SOCKET:
    case TW_STATUS_SOCKET_WRITE_ERROR:
    case TW_STATUS_SOCKET_READ_ERROR:
    case TW_STATUS_PROTOCOL_ERROR:
    case TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE:
        return ExitCode::Unreachable;
    case TW_STATUS_UNKNOWN_DEVICE:
    case TW_STATUS_UNKNOWN_INTERFACE:
        return ExitCode::NotFound;
    default:
        return ExitCode::Refused;
    }
}

const char *exit_code_name(ExitCode code)
{
    switch (code) {
    case ExitCode::Ok: return "ok";
    case ExitCode::Internal: return "internal";
    case ExitCode::Usage: return "usage";
    case ExitCode::NotFound: return "not found";
    case ExitCode::Refused: return "refused";
    case ExitCode::Unreachable: return "unreachable";
    }
    return "internal";
}
