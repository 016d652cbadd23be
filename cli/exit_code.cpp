/*
 * Sorts a library status into an exit code, first by its status_kind and then, for refusals alone,
 * by the status itself.
 */
#include "exit_code.h"

#include "tidewell/status_kind.h"

ExitCode exit_code_for_status(Ttw_status status)
{
    switch (status_kind(status)) {
    case StatusKind::Success:
        return ExitCode::Ok;
    case StatusKind::TransportFailure:
        return ExitCode::Unreachable;
    case StatusKind::Refusal:
        break;
    }
    if (status == TW_STATUS_UNKNOWN_DEVICE || status == TW_STATUS_UNKNOWN_INTERFACE)
        return ExitCode::NotFound;
    return ExitCode::Refused;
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
    // Reached only with a value that is none of the enumerators, which then gets the same name as
    // Internal.
    return "internal";
}
