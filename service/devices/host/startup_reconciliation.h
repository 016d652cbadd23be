// At start the state file leads: every setting it holds for a served host
// interface (its alias, its configured link modes) is brought into the kernel
// where the kernel has another, so that after a crash between the file's
// write and the kernel's, or a restart of the machine, file, kernel and what
// is served agree. A stored setting the rules refuse, or that the interface
// does not take, is dropped from the file instead; each step is logged.
// (CAN settings are put back by can_recovery.h, which also follows a port
// that appears again.)
#pragma once

#include <cstdint>
#include <vector>

#include "devices/host/host_inventory.h"
#include "devices/host/host_kernel.h"
#include "state/persisted_state.h"

// A stored setting that is to leave the state file.
struct DroppedSetting {
    enum class Field { interface_name, link_modes };
    uint64_t serial = 0;
    uint16_t interface_ = 0;
    Field field = Field::link_modes;
    bool operator==(const DroppedSetting &) const = default;
};

// Brings `devices`' kernel settings in line with `remembered` (and the
// aliases in `devices` with what the kernel now has). Without the right to
// write (`can_write` false) the kernel is left alone and only what the rules
// refuse is dropped. Drops are taken out of `remembered` too; the caller
// writes the file without them.
std::vector<DroppedSetting> reconcile_at_start(HostKernel &kernel, std::vector<HostDevice> &devices,
                                               PersistedState &remembered, bool can_write);

// `state` without the dropped settings.
void drop_settings(PersistedState &state, const std::vector<DroppedSetting> &dropped);
