#include "devices/link_state.h"

#include "devices/interface_link.h"
#include "tidewell/interface_types.h"

Ttw_interface_status interface_status_of(const DeviceSet &devices, size_t device, size_t interface_)
{
    const SimInterface &port = devices.at(device).interfaces.at(interface_);
    Ttw_interface_status status{};
    status.type_ = port.type;
    if (is_ethernet_type(port.type)) {
        const LinkResolution link = resolve_interface_link(devices, device, interface_);
        status.phy_interface.eth.link_state = link.link_state();
        status.phy_interface.eth.link_mode = link.running_mode_a;
    }
    return status;
}
