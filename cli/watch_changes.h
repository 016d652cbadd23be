// What `pellionctl watch` compares: two snapshots of the devices, taken one
// poll apart, and the changes between them. Pure: no library, no clock.
//
// Devices are matched by serial number (indices move when a device comes or
// goes), interfaces by their index within the device. An interface's fields
// are the rows of `show DEVICE/INTERFACE`, so watch and show read alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/detail_model.h"

struct WatchedInterface {
    std::string name;
    InterfaceDetails details; // details.index is the interface's index
    std::optional<CanBusState> can_state{}; // CAN interfaces whose bus state could be read
    std::optional<CanSettings> can_settings{}; // CAN interfaces whose settings could be read
};

struct WatchedDevice {
    uint64_t serial = 0;
    std::string name;
    std::vector<WatchedInterface> interfaces;
};

using WatchSnapshot = std::vector<WatchedDevice>;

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

// In the order of `after`'s devices and interfaces; vanished ones follow the
// device they belonged to, vanished devices come last.
std::vector<WatchChange> snapshot_changes(const WatchSnapshot &before, const WatchSnapshot &after);

// Only the device with `serial`, and of it only `interface_` when given.
WatchSnapshot watched_part(const WatchSnapshot &snapshot, uint64_t serial,
                           std::optional<uint16_t> interface_);
