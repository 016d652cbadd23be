/*
 * Turns the details of a device or an interface into item and data texts, in a fixed row order.
 * The interface rows stop after the type unless it is an Ethernet one.
 */
#include "detail_rows.h"

#include <cinttypes>
#include <cstdio>

#include "tidewell/code_texts.h"

namespace {

// Upper-case hex without prefix or leading zeros: 26 gives "1A", 0 gives "0".
std::string upper_hex(uint64_t value)
{
    // Sixteen hex digits hold the largest 64-bit value, and the seventeenth byte is for the NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%" PRIX64, value);
    return text;
}

} // namespace

std::string link_mode_text(Ttw_eth_link_state link_state, uint16_t link_mode)
{
    // The mode word is ignored in every state but up.
    if (link_state != TW_ETH_LINK_STATE_UP)
        return "(link down)";
    return tw_interface_link_mode_to_str(link_mode).toStdString();
}

std::vector<DetailRow> device_detail_rows(const DeviceDetails &device)
{
    // The serial number is unsigned: a value of 2^63 or more stays positive.
    return {
        {"Serial number", std::to_string(device.serial)},
        {"Firmware version", device.firmware_version},
        {"Firmware EAN", upper_hex(device.firmware_ean)},
        {"Hardware EAN", upper_hex(device.hardware_ean)},
        {"Device id", upper_hex(device.index)},
    };
}

std::vector<DetailRow> interface_detail_rows(const InterfaceDetails &interface_)
{
    std::vector<DetailRow> rows{{"Type", tw_interface_type_to_str(interface_.type).toStdString()}};
    if (!tw_interface_type_is_ethernet(interface_.type))
        return rows;
    rows.push_back({"Link state", tw_interface_link_state_to_str(interface_.link_state).toStdString()});
    rows.push_back({"Link mode", link_mode_text(interface_.link_state, interface_.link_mode)});
    // This row does not depend on the link state: the configured modes are listed even while the
    // link is down.
    rows.push_back({"Configured mode(s)",
                    tw_interface_link_mode_to_str(interface_.configured_modes).toStdString()});
    return rows;
}
