/*
 * The new configuration is loaded in full before anything served is touched, so a failed load
 * returns with the old devices and faults in place. After that the order matters: remembered state
 * is laid over the new devices, the old and new serial numbers are compared and logged, and only
 * then are the devices and faults moved into the backend and the server.
 */
#include "config_reload.h"

#include <set>

#include "config/config_parser.h"
#include "devices/state_overlay.h"
#include "state/persisted_state.h"
#include "base/service_log.h"
#include "server/service_server.h"
#include "devices/host/host_backend.h"
#include "devices/simulated_backend.h"

namespace {

// Being a set, the result is sorted, so the log lists serial numbers in ascending order.
std::set<uint64_t> serials_of(const DeviceSet &devices)
{
    std::set<uint64_t> serials;
    for (const SimDevice &device : devices)
        serials.insert(device.serial);
    return serials;
}

// "1001, 1002" for the serial numbers in `a` but not in `b`.
std::string missing_from(const std::set<uint64_t> &a, const std::set<uint64_t> &b)
{
    std::string list;
    for (uint64_t serial : a) {
        if (b.count(serial))
            continue;
        list += (list.empty() ? "" : ", ") + std::to_string(serial);
    }
    return list.empty() ? "none" : list;
}

}  // namespace

void reload_config(const std::string &config_path, const PersistedState &remembered, SimulatedBackend &backend,
                   ServiceServer &server, HostBackend *host)
{
    if (config_path.empty()) {
        log_event("SIGHUP: the demo set is built in; nothing to reload");
        return;
    }
    ConfigResult config = load_config_file(config_path);
    if (!config.ok()) {
        log_event("reload refused, still serving " + std::to_string(backend.devices().size()) +
                  " devices: " + config.error);
        return;
    }
    apply_state(config.devices, remembered);
    const std::set<uint64_t> before = serials_of(backend.devices());
    const std::set<uint64_t> after = serials_of(config.devices);
    // With 1001 and 1002 served before and 1002 and 1003 after, 1003 appeared and 1001 vanished.
    log_event("reloaded " + config_path + ": serving " + std::to_string(config.devices.size()) +
              " devices (appeared: " + missing_from(after, before) + "; vanished: " + missing_from(before, after) +
              ")");
    const HostSelection unchanged = host ? host->selection() : HostSelection{};
    // A missing table and a missing backend both compare as the default selection, so the second
    // test is needed to notice a table added or removed whose contents equal that default.
    if (config.host.value_or(HostSelection{}) != unchanged || (config.host.has_value() != (host != nullptr)))
        log_event("the [host] table of " + config_path +
                  " changed; host interfaces are chosen at start: restart the service for it to take effect");
    // The moves come last because the log lines above still read config; `after` is a separate
    // copy and stays valid for the host.
    backend.replace_devices(std::move(config.devices));
    server.set_faults(std::move(config.faults));
    if (host)
        host->replace_taken(after);
}
