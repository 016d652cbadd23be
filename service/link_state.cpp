/*
 * Builds an interface's status record from its simulated type, filling in the link fields for
 * Ethernet only.
 */
#include "link_state.h"

#include "mode_rules.h"

Ttw_interface_status interface_status_of(const DeviceSet &devices, size_t device, size_t interface_)
{
    // A bad index makes at() throw std::out_of_range; it does not become a status.
    const SimInterface &port = devices.at(device).interfaces.at(interface_);
    Ttw_interface_status status{};
    status.type_ = port.type;
    if (is_ethernet(port.type)) {
        // Until links are simulated every Ethernet link reports down.
        status.phy_interface.eth.link_state = TW_ETH_LINK_STATE_DOWN;
        status.phy_interface.eth.link_mode = 0;
    }
    return status;
}
