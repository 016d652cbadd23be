#include "watch_poll.h"

#include "cli_error.h"
#include "library_calls.h"
#include "tidewell/interface_types.h"

namespace {

// A refusal (an older service, a host controller that cannot say) leaves the
// state unknown and the watch going; a lost service still ends the poll.
std::optional<CanBusState> can_state_if_known(LibraryCalls &calls, uint16_t device, uint16_t interface_)
{
    try {
        return calls.can_bus_state(device, interface_);
    } catch (const CliError &error) {
        if (error.code() == ExitCode::Unreachable)
            throw;
        return std::nullopt;
    }
}

std::optional<CanSettings> can_settings_if_known(LibraryCalls &calls, uint16_t device, uint16_t interface_)
{
    try {
        return calls.can_settings(device, interface_);
    } catch (const CliError &error) {
        if (error.code() == ExitCode::Unreachable)
            throw;
        return std::nullopt;
    }
}

} // namespace

WatchSnapshot read_snapshot(LibraryCalls &calls)
{
    WatchSnapshot snapshot;
    for (const DeviceSummary &device : calls.listing(false)) {
        WatchedDevice watched{device.serial, device.name, {}};
        const uint16_t interfaces = calls.interface_count(device.index);
        for (uint16_t interface_ = 0; interface_ < interfaces; ++interface_) {
            WatchedInterface port{calls.interface_name(device.index, interface_),
                                  calls.interface_details(device.index, interface_), std::nullopt};
            if (is_can_type(port.details.type)) {
                port.can_state = can_state_if_known(calls, device.index, interface_);
                port.can_settings = can_settings_if_known(calls, device.index, interface_);
            }
            watched.interfaces.push_back(std::move(port));
        }
        snapshot.push_back(std::move(watched));
    }
    return snapshot;
}
