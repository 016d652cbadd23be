/*
 * Collects the details of one device or one interface through a series of library calls. Each
 * status goes through the same check, which throws an error naming the call that failed. A caller
 * therefore gets either a completely filled record or an exception, and no further call is made
 * after a failure.
 */
#include "tidewell/detail_model.h"

#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/code_texts.h"

// Members are initialised in the order in which the class declares them, so message_ has to be
// declared before utf8_, which is converted from it.
DetailReadError::DetailReadError(const char *libraryFunction, Ttw_status status)
    : function_(libraryFunction),
      status_(status),
      message_(QStringLiteral("%1 returned error: %2")
                   .arg(QLatin1String(libraryFunction), tw_status_type_to_str(status))),
      utf8_(message_.toUtf8())
{
}

namespace {

// Ends the read at the first failed call.
void end_read_on_failure(const char *libraryFunction, Ttw_status status)
{
    if (status != TW_STATUS_SUCCESS)
        throw DetailReadError(libraryFunction, status);
}

} // namespace

DeviceDetails read_device_details(uint16_t device, IdentifyFirst identify)
{
    DeviceDetails details;
    details.index = device;
    // Comes before the reads, so a failed identify call ends the whole read.
    if (identify == IdentifyFirst::Yes)
        end_read_on_failure("tw_identify_device", tw_identify_device(device));
    end_read_on_failure("tw_get_firmware_ean", tw_get_firmware_ean(device, &details.firmware_ean));
    end_read_on_failure("tw_get_hardware_ean", tw_get_hardware_ean(device, &details.hardware_ean));
    end_read_on_failure("tw_get_serial_number", tw_get_serial_number(device, &details.serial));
    end_read_on_failure("tw_get_firmware_version",
                     tw_get_firmware_version_string(device, details.firmware_version));
    return details;
}

InterfaceDetails read_interface_details(uint16_t device, uint16_t interface_)
{
    Ttw_interface_status status{};
    InterfaceDetails details;
    details.device = device;
    details.index = interface_;
    end_read_on_failure("tw_get_interface_status", tw_get_interface_status(device, interface_, &status));
    end_read_on_failure("tw_get_eth_interface_mode",
                     tw_get_eth_interface_mode(device, interface_, &details.configured_modes));
    details.type = status.type_;
    // The link fields are copied whatever the type is; interface_detail_rows() shows them only for
    // Ethernet types.
    details.link_state = status.phy_interface.eth.link_state;
    details.link_mode = status.phy_interface.eth.link_mode;
    return details;
}
