#include "devices/host/can_recovery.h"

#include <net/if.h>

#include "base/service_log.h"
#include "devices/host/can_timing_check.h"
#include "devices/host/served_interfaces.h"
#include "tidewell/interface_types.h"

CanRecoveryPlan plan_can_recovery(const HostCanInfo &now, bool up, const std::optional<CanSettings> &stored,
                                  const CanTakeDown *record, bool was_up)
{
    CanRecoveryPlan plan;
    if (stored && !runs_as_written(now, *stored)) {
        plan.write = *stored;
        plan.why = now.settings ? "the state file's CAN settings put back" : "the state file's CAN settings put back (it had no bit timing)";
    } else if (!stored && record && whole_timing_of(now) != record->found && record->found.timing.tq != 0) {
        plan.write = record->found;
        plan.why = "the timing found before the service took it down put back";
    }
    const bool timing_after = plan.write || now.settings;
    if (record && record->found_up && !up) {
        plan.bring_up = true;
        plan.why += std::string(plan.why.empty() ? "" : ", ") + "brought up again (the service had taken it down)";
    } else if (was_up && !up && timing_after) {
        plan.bring_up = true;
        plan.why += std::string(plan.why.empty() ? "" : ", ") + "brought up again as it was before it went away";
    }
    return plan;
}

void CanRecovery::follow(const std::vector<HostDevice> &devices, const PersistedState &stored, bool can_write)
{
    for (const HostDevice &device : devices) {
        const auto remembered = stored.find(device.serial);
        for (uint16_t i = 0; i < device.interfaces.size(); ++i) {
            const HostInterface &port = device.interfaces[i];
            if (!is_can_type(port.type) || port.link.kind != "can")
                continue;
            const std::string target = target_of(port.link);
            Seen &seen = seen_[{device.serial, i}];
            const bool first = seen.target.empty();
            if (seen.target != target && can_write) {
                std::optional<CanSettings> settings;
                if (remembered != stored.end())
                    if (const auto entry = remembered->second.interfaces.find(i);
                        entry != remembered->second.interfaces.end())
                        settings = entry->second.can;
                recover(port, device.serial, i, settings, !first && seen.up);
            }
            seen.target = target;
            seen.up = port.link.flags & IFF_UP;
        }
    }
}

void CanRecovery::recover(const HostInterface &port, uint64_t serial, uint16_t interface_,
                          const std::optional<CanSettings> &stored, bool was_up)
{
    const HostLink &link = port.link;
    const CanRecoveryPlan plan =
        plan_can_recovery(link.can, link.flags & IFF_UP, stored, writer_.record_of(link.name), was_up);
    if (plan.empty()) {
        writer_.settled(link.name);  // up at its settings: a take-down that ended but was never struck off
        return;
    }
    const std::string what = "interface " + std::to_string(interface_) + " (" + shown(link.name) + ") of device " +
                             std::to_string(serial) + ": " + plan.why;
    Outcome outcome;
    if (plan.write)
        outcome = writer_.write(link, serial, interface_, *plan.write, has_data_phase(port.type), plan.bring_up);
    else
        outcome = writer_.bring_up(link);
    log_event(outcome.failed() ? what + " failed: " + outcome.reason : what);
}
