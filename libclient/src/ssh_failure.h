// Why a remote bench could not be reached, as one line that says what to do.
// Pure: built from what ssh and the far end's bridge wrote and how ssh ended.
#pragma once

#include <string>
#include <string_view>

#include "protocol/service_address.h"

// The bridge's exit code when no service answers on the far end (EX_UNAVAILABLE).
inline constexpr int kBridgeNoServiceExit = 69;

struct SshOutcome {
    bool started = true;    // false: the ssh program could not be run at all
    int exit_code = -1;     // ssh's exit code (the remote command's, or 255); -1: killed or still running
    std::string stderr_text;  // what ssh (and the far end) wrote to standard error
};

// The connection could not be set up (ssh failed, or the bridge did).
std::string explain_ssh_open_failure(const protocol::SshAddress &address, const std::string &ssh_program,
                                     const SshOutcome &outcome);

// An established connection ended during a call.
std::string explain_ssh_drop(const protocol::SshAddress &address, const SshOutcome &outcome);
