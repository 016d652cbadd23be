/*
 * Fills a status record for one interface, leaving the Ethernet part at its initial value for
 * other types.
 */
#include "tidewell/interface_status_record.h"

#include "tidewell/interface_types.h"

Ttw_interface_status interface_status_record(Ttw_interface_type type, bool link_up, uint16_t running)
{
    Ttw_interface_status status{};
    status.type_ = type;
    if (is_ethernet_type(type)) {
        status.phy_interface.eth.link_state = link_up ? TW_ETH_LINK_STATE_UP : TW_ETH_LINK_STATE_DOWN;
        // Stored as given, whatever the link state; passing 0 for a link that is down is up to the
        // caller.
        status.phy_interface.eth.link_mode = running;
    }
    return status;
}
