// What one scan reports: the devices with their names and interface labels,
// read through the client library. Free of widgets so the window's refresh and
// its tests share one reading of the library.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "tidewell/types.h"

struct InterfaceListing {
    uint16_t index = 0;
    QString label;  // "<name> (#<index>)"
};

struct DeviceListing {
    uint16_t index = 0;
    QString name;
    std::vector<InterfaceListing> interfaces;
};

struct DeviceScan {
    Ttw_status scanStatus = TW_STATUS_SUCCESS;  // non-zero: no devices were read
    std::vector<DeviceListing> devices;
};

// The label of an interface node: "CAN B (#2)".
QString interface_node_label(const QString &name, uint16_t index);

// Scans and reads every device's name, interface count and interface names,
// writing the console line of each failed call. A failed name read leaves the
// name empty; a failed interface count gives the device no interfaces.
DeviceScan read_device_listing();
