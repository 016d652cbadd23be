#include "config/service_options.h"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "protocol/messages.h"
#include "protocol/socket_path.h"

std::string default_state_path(const char *xdg_state_home, const char *home)
{
    // A variable that is set but empty counts as unset; otherwise the path would start at
    // /pellion.
    if (xdg_state_home && *xdg_state_home)
        return std::string(xdg_state_home) + "/pellion/state.toml";
    std::string home_dir = home ? home : "";
    // Without a usable HOME, the home directory comes from the password database entry of the real
    // user id.
    if (home_dir.empty()) {
        if (const passwd *entry = ::getpwuid(::getuid()))
            home_dir = entry->pw_dir;
    }
    return home_dir + "/.local/state/pellion/state.toml";
}

OptionsResult parse_service_options(int argc, char **argv)
{
    OptionsResult result;
    ServiceOptions &options = result.options;
    options.socket_path = protocol::default_socket_path(std::getenv("PELLION_SERVICE_SOCKET"),
                                                        std::getenv("XDG_RUNTIME_DIR"), ::getuid());
    options.state_path = default_state_path(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    options.min_client_protocol = protocol::kOldestClientVersion;

    CLI::App app{"pellion-service: serves simulated Pellion devices to the client library over a Unix socket.\n"
                 "Runs in the foreground and logs one line per event to standard error; SIGTERM or SIGINT stop it."};
    app.name("pellion-service");
    app.add_option("--socket", options.socket_path,
                   "Socket to listen on (default: $PELLION_SERVICE_SOCKET, else $XDG_RUNTIME_DIR/pellion/service.sock, "
                   "else /tmp/pellion-<uid>/service.sock)");
    app.add_option("--config", options.config_path, "TOML file describing the devices (default: the embedded demo set)");
    app.add_option("--state", options.state_path,
                   "State file for names, link modes and CAN settings (default: $XDG_STATE_HOME/pellion/state.toml, else "
                   "~/.local/state/pellion/state.toml)");
    app.add_option("--min-client-protocol", options.min_client_protocol, "Lowest client protocol version accepted")
        ->check(CLI::Range(1, 65535));
    app.add_option("--serve-protocol", options.serve_protocol,
                   "Answer as a service of this older protocol version (to try clients against one)")
        ->check(CLI::Range(1, int(protocol::kProtocolVersion)));
    app.add_option("--allow-group", options.shared_group,
                   "Also serve the members of this group; the socket and its folder become theirs to reach "
                   "(the system-wide service)");
    app.set_version_flag("-V,--version", "pellion-service " PELLION_VERSION " (protocol " + std::to_string(protocol::kProtocolVersion) + ")");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        result.exit_now = true;
        // --help and --version end with 0; every usage error (an unknown
        // option, a missing or bad value) with 2, as pellionctl's do.
        result.exit_code = app.exit(error) == 0 ? 0 : 2;
    }
    return result;
}
