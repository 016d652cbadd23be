// The host's served interfaces arranged as devices. Pure: the interfaces as
// the kernel reported them in, devices in scan order out.
//
//   - Interfaces with one hardware parent form one device; these come first,
//     ordered by the parent's bus and address.
//   - Virtual interfaces (no parent) matching a [[host.group]] form that
//     group's device, in the order of the configuration; every other virtual
//     interface is a device of its own, ordered by name.
//   - Inside a device, interfaces are ordered by name.
//   - Serial number: the permanent MAC address of the device's first
//     interface that has one (else its current one) as a 48-bit number; a
//     device without any (CAN) gets a 48-bit hash of its parent's address, or
//     of its first interface's name.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "devices/host/driver_info.h"
#include "devices/host/host_selection.h"
#include "devices/host/rtnl_link_messages.h"
#include "tidewell/types.h"

struct HostInterface {
    HostLink link;
    Ttw_interface_type type = TW_INTERFACE_T;
    DriverInfo driver;
    bool operator==(const HostInterface &) const = default;
};

struct HostDevice {
    std::string default_name;  // the name until one is given: group, driver and bus address, or interface
    uint64_t serial = 0;
    std::vector<HostInterface> interfaces;
    bool operator==(const HostDevice &) const = default;
};

struct HostInventory {
    std::vector<HostDevice> devices;
    std::vector<std::string> skipped;  // why a device was left out, and other mistakes, for the log
};

// `interfaces` are the served ones (listed, typed); `taken` are serial numbers
// already used by other devices: a device whose serial repeats one is left out.
HostInventory arrange_devices(const HostSelection &selection, std::vector<HostInterface> interfaces,
                              const std::set<uint64_t> &taken);

// The MAC address as a 48-bit number, first byte most significant.
uint64_t serial_of_mac(const MacAddress &mac);

// A number that names the device's interfaces (index and name, in order): it
// changes when they change.
uint64_t listing_of(const HostDevice &device);
