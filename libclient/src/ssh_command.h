// The ssh command line that carries the protocol to a remote bench: the user's
// ssh (its keys, agent and config), in batch mode, sharing one connection per
// bench through a control socket in a private folder, running the bridge on
// the far end. Pure: the caller gives the environment's values.
#pragma once

#include <string>
#include <vector>

#include "protocol/service_address.h"

// How long an idle shared connection stays, in seconds (ssh's ControlPersist).
inline constexpr int kSharedConnectionSeconds = 600;

// $PELLION_SSH split at blanks (no shell involved), or {"ssh"} when unset or blank.
std::vector<std::string> ssh_command_words(const char *pellion_ssh);

// The remote command, every word quoted for the far end's shell:
// 'pellion-service' '--dial-stdio' ['--socket' 'PATH'].
std::string remote_bridge_command(const protocol::SshAddress &address);

// The whole argument vector. `control_folder` is the private folder of the
// shared connections; empty: no sharing. Options of $PELLION_SSH come first,
// so they win over ours (ssh takes the first value of each option).
std::vector<std::string> ssh_command_line(const std::vector<std::string> &ssh_words, const std::string &control_folder,
                                          const protocol::SshAddress &address);

// Whether a folder path is fit for ssh's ControlPath: plain characters only
// (ssh expands % and splits at blanks) and short enough for the socket name
// ssh makes in it.
bool usable_control_folder(const std::string &folder);
