// The reads of `pellionctl watch`: every device (a scan, then each device's
// name, serial number and interfaces), one device, or one interface, through
// the library. Each interface: its name, status record and configured mode,
// and a CAN interface's bus state where the service can tell.
#pragma once

#include <cstdint>

#include "watch_changes.h"

class LibraryCalls;

WatchSnapshot read_snapshot(LibraryCalls &calls);
// Device `device` of the session's scan, with every interface.
DeviceSnapshot read_device(LibraryCalls &calls, uint16_t device);
InterfaceSnapshot read_interface(LibraryCalls &calls, uint16_t device, uint16_t interface_);
