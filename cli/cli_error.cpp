/*
 * Builds the exceptions that end a command: usage_error and not_found_error fix the exit code,
 * while from_status derives it from the library status and keeps the function, status and reason
 * as separate fields.
 */
#include "cli_error.h"

#include "tidewell/code_texts.h"

CliError::CliError(ExitCode code, const std::string &message)
    : std::runtime_error(message), code_(code)
{
}

CliError CliError::from_status(const char *library_function, Ttw_status status, const std::string &reason)
{
    CliError error(exit_code_for_status(status),
                   std::string(library_function) + " failed: "
                       + tw_status_type_to_str(status).toStdString() + " ("
                       + std::to_string(status) + ")" + (reason.empty() ? "" : ": " + reason));
    error.function_ = library_function;
    error.status_ = status;
    // An empty reason leaves reason_ unset, matching the message, which then omits it.
    if (!reason.empty())
        error.reason_ = reason;
    return error;
}

CliError usage_error(const std::string &message)
{
    return CliError(ExitCode::Usage, message);
}

CliError not_found_error(const std::string &message)
{
    return CliError(ExitCode::NotFound, message);
}
