/*
 * Joins two backends by translating indices. Calls about one device go through route(), which asks
 * the first backend for its count each time and subtracts it for devices of the second: with three
 * devices in the first, index 4 becomes index 1 of the second. Scans, restores and completions
 * have no single device index to route by, so they address both backends in turn.
 */
#include "devices/combined_backend.h"

#include <algorithm>

Ttw_status CombinedBackend::scan_for_devices(uint16_t &count)
{
    // Local counts keep the caller's `count` untouched when either scan fails.
    uint16_t first_count = 0;
    uint16_t second_count = 0;
    if (const Ttw_status status = first_.scan_for_devices(first_count))
        return status;
    if (const Ttw_status status = second_.scan_for_devices(second_count))
        return status;
    // The sum is formed in a wider type and capped: 40000 and 30000 give 65535, where a plain cast
    // would wrap to 4464.
    count = static_cast<uint16_t>(std::min<unsigned>(first_count + second_count, 0xFFFF));
    return TW_STATUS_SUCCESS;
}

// The call expression must use `index`, the lambda's parameter, in place of `device`; `device`
// would compile but address the wrong entry in the second backend. The macro contains the return,
// so nothing after it in a method runs. Capturing by reference lets the backend write straight
// into the caller's output arguments.
#define ROUTE(call_expression) \
    return route(device, [&](DeviceBackend &backend, uint16_t index) { return backend.call_expression; })

Ttw_status CombinedBackend::num_interfaces(uint16_t device, uint16_t &count) { ROUTE(num_interfaces(index, count)); }
Ttw_status CombinedBackend::device_name(uint16_t device, std::string &name) { ROUTE(device_name(index, name)); }
// Only the device index is translated; interface indices are already local to their device and
// pass through unchanged.
Ttw_status CombinedBackend::interface_name(uint16_t device, uint16_t interface_, std::string &name)
{
    ROUTE(interface_name(index, interface_, name));
}
Ttw_status CombinedBackend::firmware_version(uint16_t device, std::string &version)
{
    ROUTE(firmware_version(index, version));
}
// The backend that holds the device fills `applied`, which later comes back through complete()
// without a device index.
Ttw_status CombinedBackend::set_device_name(uint16_t device, const std::string &name, AppliedChange &applied)
{
    ROUTE(set_device_name(index, name, applied));
}
Ttw_status CombinedBackend::set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                                               AppliedChange &applied)
{
    ROUTE(set_interface_name(index, interface_, name, applied));
}
Ttw_status CombinedBackend::serial_number(uint16_t device, uint64_t &serial) { ROUTE(serial_number(index, serial)); }
Ttw_status CombinedBackend::firmware_ean(uint16_t device, uint64_t &ean) { ROUTE(firmware_ean(index, ean)); }
Ttw_status CombinedBackend::hardware_ean(uint16_t device, uint64_t &ean) { ROUTE(hardware_ean(index, ean)); }
Ttw_status CombinedBackend::interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status)
{
    ROUTE(interface_status(index, interface_, status));
}
Ttw_status CombinedBackend::eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode)
{
    ROUTE(eth_interface_mode(index, interface_, mode));
}
// The mode is not checked here; accepting or refusing it is left to the backend that holds the
// device.
Ttw_status CombinedBackend::set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode,
                                                   AppliedChange &applied)
{
    ROUTE(set_eth_interface_mode(index, interface_, mode, applied));
}
Ttw_status CombinedBackend::can_settings(uint16_t device, uint16_t interface_, CanSettings &settings)
{
    ROUTE(can_settings(index, interface_, settings));
}
Ttw_status CombinedBackend::set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                                             AppliedChange &applied)
{
    ROUTE(set_can_settings(index, interface_, settings, applied));
}
Ttw_status CombinedBackend::can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state)
{
    ROUTE(can_bus_state(index, interface_, state));
}
Ttw_status CombinedBackend::identify_device(uint16_t device) { ROUTE(identify_device(index)); }
Ttw_status CombinedBackend::identify_interface(uint16_t device, uint16_t interface_)
{
    ROUTE(identify_interface(index, interface_));
}

// Both backends are asked, and with no status returned, the first cannot report whether the change
// was its own.
void CombinedBackend::restore(const StateChange &change)
{
    first_.restore(change);
    second_.restore(change);
}

// Needs its own override: the base class would answer 0 for each device, hiding a listing number
// that changes in one of the backends.
Ttw_status CombinedBackend::interface_listing(uint16_t device, uint64_t &listing)
{
    ROUTE(interface_listing(index, listing));
}

// The base version would report success without reaching either backend. A failure from the first
// is returned at once, and the second is then not asked.
Ttw_status CombinedBackend::complete(const AppliedChange &applied)
{
    // Each backend carries out only its own changes and passes the others.
    if (const Ttw_status status = first_.complete(applied))
        return status;
    return second_.complete(applied);
}
