// The exit codes of pellionctl, one per kind of outcome, so that a script can
// tell "fix your command" from "try again once the service is up".
#pragma once

#include "tidewell/types.h"

enum class ExitCode : int {
    Ok = 0,          // the command did what it was asked
    Internal = 1,    // an unexpected fault inside pellionctl, or its output not written
    Usage = 2,       // bad arguments, bad mode setting, ambiguous or unusable address
    NotFound = 3,    // no device or interface matches the address
    Refused = 4,     // the library or the device refused the request
    Unreachable = 5, // the device service cannot be reached or spoken to
};

// What a failed library status means for the exit code: a transport failure
// (tidewell/status_kind.h) says the service is unreachable; an unknown device or
// interface is "not found"; every other refusal is a refusal.
ExitCode exit_code_for_status(Ttw_status status);

// "usage", "not found", ...: the name a script sees in the JSON error object.
const char *exit_code_name(ExitCode code);
