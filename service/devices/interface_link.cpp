/*
 * Builds the two ends that resolve_link compares, with the interface asked about as end a; the far
 * end comes from the cable first, then the partner.
 */
#include "devices/interface_link.h"

LinkResolution resolve_interface_link(const DeviceSet &devices, size_t device, size_t interface_)
{
    const SimDevice &near_device = devices.at(device);
    const SimInterface &port = near_device.interfaces.at(interface_);
    const LinkEnd near_end{port.type, port.configured_mode, near_device.serial,
                           static_cast<uint16_t>(interface_)};
    if (port.cable) {
        const SimDevice &far_device = devices.at(port.cable->device);
        const SimInterface &far_port = far_device.interfaces.at(port.cable->interface_);
        return resolve_link(near_end, {far_port.type, far_port.configured_mode, far_device.serial,
                                       static_cast<uint16_t>(port.cable->interface_)});
    }
    // The partner takes the port's own type, so it cannot cause a type mismatch. Its interface
    // index 0 matters only if both serial numbers are equal.
    if (port.partner)
        return resolve_link(near_end, {port.type, port.partner->mode, port.partner->serial, 0});
    return resolve_uncabled();
}
