// The driver's own description of an interface (ETHTOOL_GDRVINFO): driver
// name, firmware version, bus address. Pure: the kernel's record in, fields out.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct DriverInfo {
    std::string driver;
    std::string firmware_version;
    std::string bus_info;
    bool operator==(const DriverInfo &) const = default;
};

// Fields of a struct ethtool_drvinfo; empty ones when the record is short.
DriverInfo parse_driver_info(std::span<const uint8_t> record);

// The device's firmware version as served: "<firmware> (<driver>)", the driver
// alone without a firmware version, "unknown" without either.
std::string firmware_text(const DriverInfo &info);
