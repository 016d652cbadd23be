// The address of a device or an interface on the command line:
//   DEVICE            an index ("0"), a serial number ("serial:100231") or an exact name
//   DEVICE/INTERFACE  the same, then "/" and an interface index or exact name
// The last "/" splits the two, so a device whose name holds a "/" is addressed
// by index or serial number. All digits always mean an index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DeviceSelector {
    enum class Kind { Index, Serial, Name };
    Kind kind = Kind::Index;
    uint16_t index = 0;  // Kind::Index
    uint64_t serial = 0; // Kind::Serial
    std::string name;    // Kind::Name, compared exactly
};

struct InterfaceSelector {
    enum class Kind { Index, Name };
    Kind kind = Kind::Index;
    uint16_t index = 0; // Kind::Index
    std::string name;   // Kind::Name, compared exactly
};

struct Address {
    DeviceSelector device;
    std::optional<InterfaceSelector> interface_;
};

// Throws a usage CliError for an empty address or part, a number out of range,
// or "serial:" without a decimal number.
Address parse_address(std::string_view text);
