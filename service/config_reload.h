// Hot-plug: on SIGHUP the service reads its configuration again, so devices
// can appear and vanish while clients stay connected. The remembered names
// and modes (with the changes still being written) are laid over the new
// devices as at start; a broken file is logged and the devices served stay as
// they were. Host devices follow the start's rule: one whose serial number a
// configured device now takes is left out and logged. A changed [host] table
// takes effect at the next start, and the log says so.
#pragma once

#include <string>

#include "state/persisted_state.h"

class HostBackend;
class ServiceServer;
class SimulatedBackend;

// Reloads `config_path` into `backend` (devices) and `server` (faults);
// `host` is the host backend, if one runs.
void reload_config(const std::string &config_path, const PersistedState &remembered, SimulatedBackend &backend,
                   ServiceServer &server, HostBackend *host);
