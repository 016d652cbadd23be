#include "devices/interface_link.h"

namespace {

// The first other member of the 10BASE-T1S segment `port` is on: a multidrop
// segment links every member to the same wire.
std::optional<InterfaceRef> segment_peer(const DeviceSet &devices, size_t device, size_t interface_)
{
    const SimInterface &port = devices.at(device).interfaces.at(interface_);
    if (!port.t1s_segment)
        return std::nullopt;
    for (size_t d = 0; d < devices.size(); ++d) {
        for (size_t i = 0; i < devices[d].interfaces.size(); ++i) {
            if ((d != device || i != interface_) && devices[d].interfaces[i].t1s_segment == port.t1s_segment)
                return InterfaceRef{d, i};
        }
    }
    return std::nullopt;
}

} // namespace

LinkResolution resolve_interface_link(const DeviceSet &devices, size_t device, size_t interface_)
{
    const SimDevice &near_device = devices.at(device);
    const SimInterface &port = near_device.interfaces.at(interface_);
    const LinkEnd near_end{port.type, port.configured_mode, near_device.serial,
                           static_cast<uint16_t>(interface_)};
    const std::optional<InterfaceRef> far = port.cable ? port.cable : segment_peer(devices, device, interface_);
    if (far) {
        const SimDevice &far_device = devices.at(far->device);
        const SimInterface &far_port = far_device.interfaces.at(far->interface_);
        if (port.cable_fault || far_port.cable_fault)
            return {LinkOutcome::CableFault, 0, 0};
        return resolve_link(near_end, {far_port.type, far_port.configured_mode, far_device.serial,
                                       static_cast<uint16_t>(far->interface_)});
    }
    if (port.partner) {
        if (port.cable_fault)
            return {LinkOutcome::CableFault, 0, 0};
        return resolve_link(near_end, {port.type, port.partner->mode, port.partner->serial, 0});
    }
    return resolve_uncabled();
}
