/*
 * Turns device and interface details that have already been read into rows of caption and text. It
 * makes no library call and formats only what the records hold. The order of the rows in each list
 * is the order in which they are added here.
 */
#include "tidewell/detail_model.h"

#include "tidewell/code_texts.h"
#include "tidewell/interface_types.h"

QString detail_hex(uint64_t value)
{
    // Without prefix or leading zeros: 255 becomes "FF".
    return QString::number(value, 16).toUpper();
}

QString link_mode_text(Ttw_eth_link_state link_state, uint16_t link_mode)
{
    // The mode word is put into text only for a link that is up.
    if (link_state != TW_ETH_LINK_STATE_UP)
        return QStringLiteral("(link down)");
    return tw_interface_link_mode_to_str(link_mode);
}

std::vector<DetailRow> device_detail_rows(const DeviceDetails &device)
{
    return {
        // Unsigned: a serial number of 2^63 or more is not shown negative.
        {QStringLiteral("Serial number"), QString::number(device.serial)},
        {QStringLiteral("Firmware version"), device.firmware_version},
        {QStringLiteral("Firmware EAN"), detail_hex(device.firmware_ean)},
        {QStringLiteral("Hardware EAN"), detail_hex(device.hardware_ean)},
        {QStringLiteral("Device id"), detail_hex(device.index)},
    };
}

DetailRow configured_modes_row(uint16_t configured_modes)
{
    return {QStringLiteral("Configured mode(s)"), tw_interface_link_mode_to_str(configured_modes)};
}

std::vector<DetailRow> interface_detail_rows(const InterfaceDetails &interface_)
{
    std::vector<DetailRow> rows{{QStringLiteral("Type"), tw_interface_type_to_str(interface_.type)}};
    // Other types end with the type row alone, so their link fields are never shown.
    if (!is_ethernet_type(interface_.type))
        return rows;
    rows.push_back({QStringLiteral("Link state"), tw_interface_link_state_to_str(interface_.link_state)});
    rows.push_back({QStringLiteral("Link mode"), link_mode_text(interface_.link_state, interface_.link_mode)});
    rows.push_back(configured_modes_row(interface_.configured_modes));
    return rows;
}
