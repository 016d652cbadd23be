// Turns the selectors of an address into indices, given what the library
// listed. Every failure is a CliError: "not found" when nothing matches, a
// usage error naming the candidates when a name matches more than one.
#pragma once

#include <cstdint>
#include <vector>

#include "address.h"
#include "device_records.h"

// An index selector is checked against the device count alone.
uint16_t resolve_device_index(uint16_t index, uint16_t device_count);

// A serial or name selector, matched against every listed device.
uint16_t resolve_device_by_key(const DeviceSelector &selector,
                               const std::vector<DeviceSummary> &devices);

// An interface selector, matched against the interfaces of one device; an
// index selector needs only the interface count (`interfaces` may then hold
// fewer entries than `interface_count`).
uint16_t resolve_interface(const InterfaceSelector &selector, uint16_t device,
                           uint16_t interface_count,
                           const std::vector<InterfaceSummary> &interfaces);
