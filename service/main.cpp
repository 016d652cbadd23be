// pellion-service: serves simulated Pellion devices to the client library.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>

#include "config/config_parser.h"
#include "config/config_reload.h"
#include "config/demo_config.h"
#include "server/listening_socket.h"
#include "state/persisted_state.h"
#include "server/service_log.h"
#include "config/service_options.h"
#include "server/service_server.h"
#include "server/signal_pipe.h"
#include "devices/simulated_backend.h"
#include "server/group_commit.h"
#include "state/state_store.h"
#include "state/state_writer.h"

namespace {

// Many clients need many descriptors; take what the hard limit allows.
void raise_descriptor_limit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A write to a vanished client, or to a log or console pipe whose reader
    // is gone, fails with EPIPE instead of ending the service; logging carries on.
    std::signal(SIGPIPE, SIG_IGN);
    const OptionsResult parsed = parse_service_options(argc, argv);
    if (parsed.exit_now)
        return parsed.exit_code;
    const ServiceOptions &options = parsed.options;

    const ConfigResult config = options.config_path.empty() ? parse_config(demo_config_text(), "demo set")
                                                            : load_config_file(options.config_path);
    if (!config.ok()) {
        log_event("configuration error: " + config.error);
        return 2;
    }

    StateStore store(options.state_path);
    std::string error;
    if (!store.load(error)) {
        log_event(error);
        return 1;
    }
    DeviceSet devices = config.devices;
    apply_state(devices, store.state());

    if (!install_signal_pipe()) {
        log_event("cannot set up signal handling");
        return 1;
    }
    raise_descriptor_limit();
    ListeningSocket socket;
    if (!socket.open(options.socket_path, error)) {
        log_event(error);
        return 1;
    }

    SimulatedBackend backend(std::move(devices));
    std::optional<StateWriter> writer;
    try {
        writer.emplace(store.path());
    } catch (const std::exception &failure) {
        log_event(std::string("cannot start the state writer: ") + failure.what());
        return 1;
    }
    GroupCommit commits(backend, store, *writer);
    log_event("serving " + std::to_string(backend.devices().size()) + " devices from " +
              (options.config_path.empty() ? std::string("the demo set") : options.config_path) + " on " +
              options.socket_path + " (state " + options.state_path + ", pid " + std::to_string(::getpid()) + ")");
    ServiceServer server(socket.fd(), backend, commits, options.min_client_protocol);
    if (!config.faults.empty())
        log_event("injecting faults from the configuration");
    server.set_faults(config.faults);
    server.on_hangup = [&] { reload_config(options.config_path, commits.served_state(), backend, server); };
    server.run();
    log_event("stopped");
    return 0;
}
