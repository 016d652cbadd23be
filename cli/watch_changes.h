// What `pellionctl watch` prints between two snapshots of the devices: the
// changes the one change model finds (tidewell/device_snapshot.h), each
// rendered as the rows of `show DEVICE/INTERFACE` that differ, so watch and
// show read alike. Pure: no library, no clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/device_snapshot.h"

// Every device in the order of one scan: position d is device index d.
using WatchSnapshot = DevicesSnapshot;

struct WatchChange {
    enum class Kind { Appeared, Vanished, Changed };
    Kind kind = Kind::Changed;
    uint64_t serial = 0;
    std::optional<uint16_t> interface_; // empty for the device itself
    std::string name;                   // of the device or interface (the new one when renamed)
    std::string field;                  // Changed: "Name", or a row of show ("Link state", "Bus state", ...)
    std::string before;                 // Changed: the old and the new text of the field
    std::string after;
};

// In the order of changes_between: `after`'s devices and interfaces; vanished
// interfaces follow the device they belonged to, vanished devices come last.
// Of a CAN interface's bus state only the state counts, not its counters.
std::vector<WatchChange> snapshot_changes(const WatchSnapshot &before, const WatchSnapshot &after);

// Only the changes of the device with `serial`, and of it only those of the
// device itself and of `interface_` when given.
std::vector<WatchChange> watched_part(std::vector<WatchChange> changes, uint64_t serial,
                                      std::optional<uint16_t> interface_);
