#include "watch_poll.h"

#include "library_calls.h"

WatchSnapshot read_snapshot(LibraryCalls &calls)
{
    WatchSnapshot snapshot;
    for (const DeviceSummary &device : calls.listing(false)) {
        WatchedDevice watched{device.serial, device.name, {}};
        const uint16_t interfaces = calls.interface_count(device.index);
        for (uint16_t interface_ = 0; interface_ < interfaces; ++interface_) {
            watched.interfaces.push_back(
                {calls.interface_name(device.index, interface_), calls.interface_details(device.index, interface_)});
        }
        snapshot.push_back(std::move(watched));
    }
    return snapshot;
}
