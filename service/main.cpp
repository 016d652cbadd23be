// pellion-service: serves simulated Pellion devices, and the host's own
// interfaces where the configuration lists them, to the client library.
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <set>

#include "config/config_parser.h"
#include "config_reload.h"
#include "dial_stdio.h"
#include "config/demo_config.h"
#include "server/activated_socket.h"
#include "server/listening_socket.h"
#include "devices/state_overlay.h"
#include "state/persisted_state.h"
#include "base/service_log.h"
#include "config/service_options.h"
#include "server/service_server.h"
#include "server/signal_pipe.h"
#include "devices/host/host_backend.h"
#include "devices/simulated_backend.h"
#include "server/group_commit.h"
#include "state/durable_file.h"
#include "state/state_lock.h"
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

// Writes the state file without the settings the host's start-up dropped,
// before any client is served, so file and kernel agree from the first request.
void drop_from_state_file(StateStore &store, const std::vector<DroppedSetting> &dropped)
{
    if (dropped.empty())
        return;
    PersistedState kept = store.state();
    drop_settings(kept, dropped);
    const DurableWrite written = write_file_durably(store.path(), format_state(kept), format_state(store.state()));
    if (written.written)
        store.adopt(std::move(kept));
    else
        log_event("state file " + store.path() + ": cannot drop what the start refused: " + written.problem);
}

} // namespace

int main(int argc, char **argv)
{
    // A write to a vanished client, or to a log or console pipe whose reader
    // is gone, fails with EPIPE instead of ending the service; logging carries on.
    std::signal(SIGPIPE, SIG_IGN);
    if (is_dial_stdio_request(argc, argv))
        return run_dial_stdio(argc, argv);  // the far end of a remote bench's ssh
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
    // One service per state file, decided before the file is read or the
    // kernel is brought in line with it.
    StateLock state_lock;
    if (!store.prepare(error) || !state_lock.take(store.path(), error) || !store.load(error)) {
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
    // Started by the service manager on a first connection, or on our own socket.
    ListeningSocket socket;
    int listen_fd = -1;
    std::string served_path = options.socket_path;
    const Activation activation = take_activated_socket(listen_fd, error);
    if (activation == Activation::refused) {
        log_event(error);
        return 1;
    }
    if (activation == Activation::adopted) {
        served_path = socket_path_of(listen_fd);
        log_event("listening on the socket passed by the service manager, " + served_path);
    }

    std::optional<gid_t> shared_group;
    if (!options.shared_group.empty()) {
        const group *entry = ::getgrnam(options.shared_group.c_str());
        if (!entry) {
            log_event("--allow-group: no group named \"" + options.shared_group + "\"");
            return 2;
        }
        shared_group = entry->gr_gid;
    }
    // A passed socket has the modes and group its socket unit gave it.
    if (activation == Activation::none) {
        if (!socket.open(options.socket_path, shared_group, error)) {
            log_event(error);
            return 1;
        }
        listen_fd = socket.fd();
    }
    state_lock.describe("pid " + std::to_string(::getpid()) + ", socket " + served_path);
    if (shared_group)
        log_event("members of group " + options.shared_group + " are served too");

    SimulatedBackend backend(std::move(devices));
    // Host interfaces come after the configured devices, in one list.
    std::optional<HostBackend> host;
    DeviceBackends served{&backend};
    if (config.host) {
        std::set<uint64_t> configured;
        for (const SimDevice &device : backend.devices())
            configured.insert(device.serial);
        host.emplace(*config.host, store.state(), std::move(configured), options.state_path + ".can-down");
        if (!host->start(error)) {
            log_event(error);
            return 1;
        }
        served.push_back(&*host);
        drop_from_state_file(store, host->dropped_at_start());
    }
    const size_t host_count = host ? host->device_count() : 0;
    log_event("serving " + std::to_string(backend.devices().size() + host_count) + " devices (" +
              std::to_string(host_count) + " of the host) from " +
              (options.config_path.empty() ? std::string("the demo set") : options.config_path) + " on " +
              served_path + " (state " + store.path() + ", pid " + std::to_string(::getpid()) + ")");
    std::optional<StateWriter> writer;
    try {
        writer.emplace(store.path());
    } catch (const std::exception &failure) {
        log_event(std::string("cannot start the state writer: ") + failure.what());
        return 1;
    }
    GroupCommit commits(served, store, *writer);
    ServiceServer server(listen_fd, served, commits, options.min_client_protocol);
    if (shared_group)
        server.share_with_group(*shared_group, options.shared_group);
    if (options.serve_protocol != 0) {
        server.serve_protocol(options.serve_protocol);
        log_event("answering as a protocol " + std::to_string(options.serve_protocol) + " service");
    }
    if (!config.faults.empty())
        log_event("injecting faults from the configuration");
    server.set_faults(config.faults);
    if (host)
        server.follow_outside_changes(host->notification_fd(), [&] { return host->take_kernel_news(); });
    server.on_hangup = [&] { reload_config(options.config_path, commits.served_state(), backend, server, host ? &*host : nullptr); };
    server.run();
    log_event("stopped");
    return 0;
}
