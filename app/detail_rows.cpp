#include "detail_rows.h"

#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/code_texts.h"
#include "tidewell/diagnostic_line.h"

DetailReadError::DetailReadError(const char *libraryFunction, Ttw_status status)
    : message_(QStringLiteral("%1 returned error: %2")
                   .arg(QLatin1String(libraryFunction), tw_status_type_to_str(status))),
      utf8_(message_.toUtf8())
{
}

QString detail_hex(uint64_t value)
{
    return QString::number(value, 16).toUpper();
}

namespace {

// Writes the console line and ends the fill when a call failed.
void check(const char *libraryFunction, Ttw_status status)
{
    if (status == TW_STATUS_SUCCESS)
        return;
    write_diagnostic_line(libraryFunction, status);
    throw DetailReadError(libraryFunction, status);
}

} // namespace

std::vector<DetailRow> read_device_details(uint16_t device)
{
    uint64_t fwean = 0;
    uint64_t hwean = 0;
    uint64_t serial = 0;
    QString fwstring;
    // Identify first: showing a device's details makes it identify itself.
    check("tw_identify_device", tw_identify_device(device));
    check("tw_get_firmware_ean", tw_get_firmware_ean(device, &fwean));
    check("tw_get_hardware_ean", tw_get_hardware_ean(device, &hwean));
    check("tw_get_serial_number", tw_get_serial_number(device, &serial));
    check("tw_get_firmware_version", tw_get_firmware_version_string(device, fwstring));

    return {
        // Unsigned: a serial number of 2^63 or more is not shown negative.
        {QStringLiteral("Serial number"), QString::number(serial)},
        {QStringLiteral("Firmware version"), fwstring},
        {QStringLiteral("Firmware EAN"), detail_hex(fwean)},
        {QStringLiteral("Hardware EAN"), detail_hex(hwean)},
        {QStringLiteral("Device id"), detail_hex(device)},
    };
}

std::vector<DetailRow> read_interface_details(uint16_t device, uint16_t interface_)
{
    Ttw_interface_status status{};
    uint16_t ethMode = 0;
    check("tw_get_interface_status", tw_get_interface_status(device, interface_, &status));
    // Read for every type: its failure fails the view even where no row uses it.
    check("tw_get_eth_interface_mode", tw_get_eth_interface_mode(device, interface_, &ethMode));

    std::vector<DetailRow> rows{{QStringLiteral("Type"), tw_interface_type_to_str(status.type_)}};
    if (tw_interface_type_is_ethernet(status.type_)) {
        const auto &eth = status.phy_interface.eth;
        rows.push_back({QStringLiteral("Link state"), tw_interface_link_state_to_str(eth.link_state)});
        rows.push_back({QStringLiteral("Link mode"),
                        eth.link_state == TW_ETH_LINK_STATE_UP
                            ? tw_interface_link_mode_to_str(eth.link_mode)
                            : QStringLiteral("(link down)")});
        rows.push_back({QStringLiteral("Configured mode(s)"), tw_interface_link_mode_to_str(ethMode)});
    }
    return rows;
}
