// Host CAN settings that outlive the service and the driver: at start, and
// whenever a listed CAN interface appears again (a replugged adapter, a
// driver reloaded: the port then comes back with no bit timing at all), the
// settings the state file holds are put back, and an interface the service
// had taken down (can_take_down.h) or found up before it went away is
// brought up. A controller that already runs the stored settings is left
// alone, so a restart of the service does not take a working bus down.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devices/host/can_port_writer.h"
#include "devices/host/host_inventory.h"
#include "state/persisted_state.h"

// What to do for one CAN interface. Pure, so it is tested on its own.
struct CanRecoveryPlan {
    std::optional<CanTimingWrite> write;  // nothing to write when empty
    bool bring_up = false;
    std::string why;  // for the log
    bool empty() const { return !write && !bring_up; }
};

// For an interface that reports `now` (up or not: `up`): `stored`, the
// settings the state file holds for it; `record`, the service's own
// take-down of it that never ended; `was_up`, whether it was up when the
// service last saw it before it went away (false at start).
CanRecoveryPlan plan_can_recovery(const HostCanInfo &now, bool up, const std::optional<CanSettings> &stored,
                                  const CanTakeDown *record, bool was_up);

class CanRecovery {
public:
    explicit CanRecovery(CanPortWriter &writer) : writer_(writer) {}

    // Looks at every served CAN interface: one seen for the first time (at
    // start), or again under a new index (it went away and came back), gets
    // its plan carried out; each one's up state is noted for next time.
    // `stored` is what the state file holds (or is writing).
    void follow(const std::vector<HostDevice> &devices, const PersistedState &stored, bool can_write);

private:
    struct Seen {
        std::string target;  // "index/name"
        bool up = false;
    };
    void recover(const HostInterface &port, uint64_t serial, uint16_t interface_,
                 const std::optional<CanSettings> &stored, bool was_up);

    CanPortWriter &writer_;
    std::map<std::pair<uint64_t, uint16_t>, Seen> seen_;
};
