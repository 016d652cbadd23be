// A device or interface by its index, with the status every backend answers
// for an index it does not have.
#pragma once

#include <cstdint>
#include <vector>

#include "tidewell/types.h"

template <typename Device>
Ttw_status find_device(std::vector<Device> &devices, uint16_t device, Device *&found)
{
    if (device >= devices.size())
        return TW_STATUS_UNKNOWN_DEVICE;
    found = &devices[device];
    return TW_STATUS_SUCCESS;
}

template <typename Device, typename Interface>
Ttw_status find_interface(std::vector<Device> &devices, uint16_t device, uint16_t interface_, Interface *&found)
{
    Device *owner = nullptr;
    if (const Ttw_status status = find_device(devices, device, owner))
        return status;
    if (interface_ >= owner->interfaces.size())
        return TW_STATUS_UNKNOWN_INTERFACE;
    found = &owner->interfaces[interface_];
    return TW_STATUS_SUCCESS;
}
