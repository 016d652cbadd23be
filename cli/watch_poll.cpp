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

// A service too old to tell, or a port that cannot (the host's for now), is
// no change: left unknown.
template <typename Read>
auto if_known(Read read) -> std::optional<typename decltype(read())::value_type>
{
    try {
        return read();
    } catch (const CliError &error) {
        if (error.code() == ExitCode::Unreachable)
            throw;
        return std::nullopt;
    }
}

void read_interfaces(LibraryCalls &calls, uint16_t device, DeviceSnapshot &into)
{
    const uint16_t interfaces = calls.interface_count(device);
    for (uint16_t interface_ = 0; interface_ < interfaces; ++interface_)
        into.interfaces.push_back(read_interface(calls, device, interface_));
}

} // namespace

InterfaceSnapshot read_interface(LibraryCalls &calls, uint16_t device, uint16_t interface_)
{
    InterfaceSnapshot port;
    port.name = calls.interface_name(device, interface_);
    port.set_status_record(calls.interface_status(device, interface_));
    port.configured_mode = calls.configured_modes(device, interface_);
    if (is_can_type(port.type())) {
        port.can_bus_state = can_state_if_known(calls, device, interface_);
        port.can_settings = can_settings_if_known(calls, device, interface_);
    }
    if (is_ethernet_type(port.type())) {
        port.diagnostics = calls.eth_diagnostics_if_any(device, interface_);
        port.cable_test = if_known([&] { return std::optional(calls.cable_test_result(device, interface_)); });
        if (port.type() == TW_INTERFACE_T1S)
            port.plca = calls.plca_if_any(device, interface_);
    }
    return port;
}

DeviceSnapshot read_device(LibraryCalls &calls, uint16_t device)
{
    DeviceSnapshot snapshot{calls.serial_number(device), calls.device_name(device), {}};
    read_interfaces(calls, device, snapshot);
    return snapshot;
}

WatchSnapshot read_snapshot(LibraryCalls &calls)
{
    WatchSnapshot snapshot;
    for (const DeviceSummary &device : calls.listing(false)) {
        DeviceSnapshot watched{device.serial, device.name, {}};
        read_interfaces(calls, device.index, watched);
        snapshot.push_back(std::move(watched));
    }
    return snapshot;
}
