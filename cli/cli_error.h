// The one error a command ends with: an exit code and a one-line reason, plus
// the library function and status when a library call failed.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "exit_code.h"

class CliError : public std::runtime_error {
public:
    CliError(ExitCode code, const std::string &message);

    // "tw_get_serial_number failed: TW_STATUS_UNKNOWN_DEVICE (202)", with the
    // exit code that the status calls for, and ": " and the service's reason
    // for a refusal when it gave one.
    static CliError from_status(const char *library_function, Ttw_status status, const std::string &reason = {});

    ExitCode code() const { return code_; }
    // Set only for a failed library call.
    const std::optional<std::string> &library_function() const { return function_; }
    const std::optional<Ttw_status> &status() const { return status_; }
    // Why the service refused; set only when it said.
    const std::optional<std::string> &reason() const { return reason_; }

private:
    ExitCode code_;
    std::optional<std::string> function_;
    std::optional<Ttw_status> status_;
    std::optional<std::string> reason_;
};

// Shorthands for the errors found before any library call.
CliError usage_error(const std::string &message);
CliError not_found_error(const std::string &message);
