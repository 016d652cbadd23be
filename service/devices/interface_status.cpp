#include "devices/interface_status.h"

#include "devices/interface_link.h"
#include "tidewell/interface_status_record.h"

Ttw_interface_status interface_status_of(const DeviceSet &devices, size_t device, size_t interface_)
{
    const SimInterface &port = devices.at(device).interfaces.at(interface_);
    const LinkResolution link = resolve_interface_link(devices, device, interface_);
    return interface_status_record(port.type, link.up(), link.running_mode_a);
}
