// The simulated devices the service owns: what the configuration describes and
// what the library reads and changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidewell/can_settings.h"
#include "tidewell/phy_diagnostics.h"
#include "tidewell/plca_settings.h"
#include "tidewell/types.h"

// One end of a cable, by position in the device set.
struct InterfaceRef {
    size_t device = 0;
    size_t interface_ = 0;
    bool operator==(const InterfaceRef &) const = default;
};

// A simulated device at the far end of a cable that the service does not
// serve itself: only its configured mode matters, and its serial number breaks
// role ties as a served device's would.
struct LinkPartner {
    uint16_t mode = 0;
    uint64_t serial = 0;
};

// A fault put into an interface's cable on purpose: the link stays down and
// the cable test reports it on every pair.
struct CableFault {
    CableTestResult kind = CableTestResult::open;
    std::optional<uint32_t> distance_cm;
};

struct SimInterface {
    std::string name;
    Ttw_interface_type type = TW_INTERFACE_T1;
    uint16_t configured_mode = 0;        // 0 for the non-Ethernet types
    bool autonegotiation = true;         // false: fixed words only (most 100BASE-T1 PHYs)
    std::optional<InterfaceRef> cable;   // the other end, when cabled
    std::optional<LinkPartner> partner;  // a simulated far end, when not cabled
    CanSettings can{};                   // the CAN types only: the settings in force
    std::optional<std::string> can_bus;  // the CAN types only: the bus it is on, by name
    std::optional<uint32_t> sqi;         // Ethernet: the cable's SQI (of 7) while the link is up
    std::optional<CableFault> cable_fault;  // Ethernet
    PlcaSettings plca{};                 // 10BASE-T1S only
    std::optional<std::string> t1s_segment;  // 10BASE-T1S only: the segment it is on, by name
};

struct SimDevice {
    std::string name;
    uint64_t serial = 0;
    std::string firmware_version;
    uint64_t firmware_ean = 0;
    uint64_t hardware_ean = 0;
    std::vector<SimInterface> interfaces;
};

// Devices in scan order: index i is device i for the library.
using DeviceSet = std::vector<SimDevice>;
