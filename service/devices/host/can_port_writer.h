// Writing a CAN controller's timing, which the kernel takes only while the
// interface is down: record the take-down durably (can_take_down.h), take the
// interface down, write, bring it up again as it was found, strike the
// record off. A take-down that cannot be recorded does not happen: the port
// is not touched. A bring-up that fails keeps the record, so the next write
// or the next start brings it up.
#pragma once

#include <variant>

#include "devices/host/host_kernel.h"
#include "state/can_take_down.h"
#include "tidewell/outcome.h"

// What to write: settings as asked (the kernel calculates the timing), or a
// timing exactly as read before.
using CanTimingWrite = std::variant<CanSettings, WholeCanTiming>;

class CanPortWriter {
public:
    CanPortWriter(HostKernel &kernel, CanTakeDownFile &record) : kernel_(kernel), record_(record) {}

    // Writes `what` on `link` (as read just now) of interface `interface_` of
    // device `serial`, and leaves it up when it was up, or when the service
    // itself left it down having found it up, or when `bring_up`. The
    // kernel's refusal of the timing comes back with its reason; the
    // interface is then up again as it was.
    Outcome write(const HostLink &link, uint64_t serial, uint16_t interface_, const CanTimingWrite &what,
                  bool fd_capable, bool bring_up = false);
    // Whether the service took `ifname` down having found it up and has not
    // brought it up since.
    bool left_down_by_us(const std::string &ifname) const;
    // The service's take-down of `ifname` that never ended; nullptr for none.
    const CanTakeDown *record_of(const std::string &ifname) const { return record_.find(ifname); }
    // Brings `link` up (its timing untouched) and strikes its record off.
    Outcome bring_up(const HostLink &link);
    // Strikes off the record of `ifname`, which is up at its settings.
    void settled(const std::string &ifname) { record_.remove(ifname); }

private:
    HostKernel &kernel_;
    CanTakeDownFile &record_;
};
