#include "device_listing.h"

#include <charconv>

#include <QStringBuilder>

#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/code_texts.h"
#include "tidewell/console_line.h"
#include "tidewell/diagnostic_line.h"

QString interface_node_label(const QString &name, uint16_t index)
{
    // "%s (#%d)", built in one allocation: a refresh makes thousands of these,
    // so the number is formatted on the stack rather than as a QString of its own.
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, unsigned(index)).ptr;
    return name % QLatin1String(" (#") % QLatin1String(digits, end - digits) % QLatin1Char(')');
}

DeviceScan read_device_listing()
{
    DeviceScan scan;
    uint16_t deviceCount = 0;
    scan.scanStatus = tw_scan_for_devices(&deviceCount);
    if (scan.scanStatus != TW_STATUS_SUCCESS) {
        console_write_line(QStringLiteral("Scan for devices failed, error=%1 (%2)")
                               .arg(unsigned(scan.scanStatus))
                               .arg(tw_status_type_to_str(scan.scanStatus)));
        return scan;
    }

    scan.devices.reserve(deviceCount);
    // A 32-bit counter: a count of 65535 must not wrap the loop.
    for (uint32_t d = 0; d < deviceCount; ++d) {
        DeviceListing device;
        device.index = static_cast<uint16_t>(d);
        // Each read starts empty, so a failed read never shows another device's name.
        write_diagnostic_line("tw_get_device_name",
                              tw_get_device_name_string(device.index, device.name));

        uint16_t interfaceCount = 0;
        const Ttw_status countStatus = tw_get_num_interfaces(device.index, &interfaceCount);
        write_diagnostic_line("tw_get_num_interfaces", countStatus);
        if (countStatus != TW_STATUS_SUCCESS)
            interfaceCount = 0;

        device.interfaces.reserve(interfaceCount);
        for (uint32_t i = 0; i < interfaceCount; ++i) {
            const auto interfaceIndex = static_cast<uint16_t>(i);
            QString name;
            write_diagnostic_line("tw_get_interface_name",
                                  tw_get_interface_name_string(device.index, interfaceIndex, name));
            device.interfaces.push_back({interfaceIndex, interface_node_label(name, interfaceIndex)});
        }
        scan.devices.push_back(std::move(device));
    }
    return scan;
}
