// What a device looks like at one moment, and what changed between two such
// moments. The service tells its subscribers the changes; `pellionctl watch`
// prints them. Both compare here, so both match alike: devices by serial
// number (indices move when a device comes or goes), interfaces by their index
// within the device, and another type at the same index is another interface.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/t1_readings.h"
#include "tidewell/types.h"

struct InterfaceSnapshot {
    std::string name;
    // The Ttw_interface_status record as bytes: type, link state, running mode.
    std::array<uint8_t, sizeof(Ttw_interface_status)> status{};
    uint16_t configured_mode = 0;
    // CAN interfaces only, where the reader could tell.
    std::optional<CanSettings> can_settings;
    std::optional<CanBusState> can_bus_state;
    // Ethernet interfaces only, where the reader could tell: SQI and why the
    // link is down, the last cable test; PLCA on 10BASE-T1S.
    std::optional<EthDiagnostics> diagnostics;
    std::optional<CableTestReport> cable_test;
    std::optional<PlcaReading> plca;

    Ttw_interface_type type() const { return status[0]; }
    Ttw_interface_status status_record() const;
    void set_status_record(const Ttw_interface_status &record);
    bool operator==(const InterfaceSnapshot &) const = default;
};

struct DeviceSnapshot {
    uint64_t serial = 0;
    std::string name;
    std::vector<InterfaceSnapshot> interfaces;
    bool operator==(const DeviceSnapshot &) const = default;
};

// Every device served, in the order of one scan.
using DevicesSnapshot = std::vector<DeviceSnapshot>;

struct DeviceChange {
    enum class Kind {
        DeviceAppeared,
        DeviceVanished,
        DeviceName,
        InterfaceAppeared,  // an index beyond the old count, or another type at an old index
        InterfaceVanished,
        InterfaceName,
        ConfiguredMode,     // the configured link-mode word
        Link,               // the status record: link state or running mode
        Can,                // the CAN settings or the CAN bus state
        Diagnostics,        // SQI, link-down reason or count
        CableTest,          // a cable test began or ended
        Plca,               // PLCA settings, status or the segment check's findings
    };
    Kind kind = Kind::DeviceName;
    uint64_t serial = 0;
    uint16_t interface_ = TW_NO_INTERFACE;  // TW_NO_INTERFACE for the device itself
    bool operator==(const DeviceChange &) const = default;
};

// Appeared and changed devices in the order of `after`, each device's changes
// together: its name, then per interface index its name, configured mode, link
// CAN, diagnostics, cable-test and PLCA parts (another type: vanished, then appeared), then interfaces
// beyond the common count. Vanished devices come last.
std::vector<DeviceChange> changes_between(const DevicesSnapshot &before, const DevicesSnapshot &after);

// The changes of one device seen twice (the same serial number).
void device_changes(const DeviceSnapshot &before, const DeviceSnapshot &after, std::vector<DeviceChange> &changes);

// The device with `serial`, or nullptr.
const DeviceSnapshot *find_device(const DevicesSnapshot &snapshot, uint64_t serial);
DeviceSnapshot *find_device(DevicesSnapshot &snapshot, uint64_t serial);
