/*
 * Cuts three text fields out of the kernel's ethtool_drvinfo record by offset and size, and joins
 * firmware version and driver name into one text. The fields share one bounds check and character
 * filter, so a short record or odd bytes cost a field or a character, not the whole result.
 */
#include "devices/host/driver_info.h"

#include <cstddef>
#include <cstring>

#include <linux/ethtool.h>

namespace {

// A fixed-size field of the record, up to its terminator.
template <size_t Size>
std::string field(std::span<const uint8_t> record, size_t offset)
{
    // The whole field must lie inside the record; one cut short is dropped, not returned in part.
    if (record.size() < offset + Size)
        return {};
    const auto *text = reinterpret_cast<const char *>(record.data() + offset);
    // strnlen stops at Size, as a field filled to its last byte has no terminator.
    std::string value(text, strnlen(text, Size));
    // Drivers write ASCII; anything else would not be the UTF-8 the library promises.
    for (char &c : value)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '?';
    return value;
}

}  // namespace

DriverInfo parse_driver_info(std::span<const uint8_t> record)
{
    DriverInfo info;
    info.driver = field<sizeof(ethtool_drvinfo::driver)>(record, offsetof(ethtool_drvinfo, driver));
    info.firmware_version = field<sizeof(ethtool_drvinfo::fw_version)>(record, offsetof(ethtool_drvinfo, fw_version));
    info.bus_info = field<sizeof(ethtool_drvinfo::bus_info)>(record, offsetof(ethtool_drvinfo, bus_info));
    return info;
}

std::string firmware_text(const DriverInfo &info)
{
    if (!info.firmware_version.empty() && !info.driver.empty())
        return info.firmware_version + " (" + info.driver + ")";
    if (!info.firmware_version.empty())
        return info.firmware_version;
    return info.driver.empty() ? "unknown" : info.driver;
}
