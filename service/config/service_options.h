// The service's command line and the defaults it falls back to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ServiceOptions {
    std::string socket_path;
    std::string config_path;   // empty: the embedded demo set
    std::string state_path;
    uint16_t min_client_protocol = 1;
    uint16_t serve_protocol = 0;  // 0: the current version
    std::string shared_group;  // --allow-group: a group whose members are served too
};

struct OptionsResult {
    ServiceOptions options;
    bool exit_now = false;  // --help, --version or a bad command line
    int exit_code = 0;
};

// Parses argv; prints help, the version or a one-line error itself.
OptionsResult parse_service_options(int argc, char **argv);

// $XDG_STATE_HOME/pellion/state.toml, else $HOME/.local/state/pellion/state.toml.
std::string default_state_path(const char *xdg_state_home, const char *home);
