#include "json_output.h"

#include "mode_setting.h"
#include "tidewell/code_texts.h"
#include "tidewell/interface_types.h"
#include "tidewell/qstring_utf8.h"

using json = OutputJson;

namespace {

json code_json(unsigned value, const QString &name)
{
    return {{"value", value}, {"name", name.toStdString()}};
}

} // namespace

json listing_json(const std::vector<DeviceSummary> &devices)
{
    json list = json::array();
    for (const DeviceSummary &device : devices) {
        json interfaces = json::array();
        for (const InterfaceSummary &interface_ : device.interfaces) {
            interfaces.push_back({{"index", interface_.index},
                                  {"name", interface_.name},
                                  {"type", code_json(interface_.type,
                                                     tw_interface_type_to_str(interface_.type))}});
        }
        list.push_back({{"index", device.index},
                        {"name", device.name},
                        {"serial_number", device.serial},
                        {"interfaces", interfaces}});
    }
    return {{"devices", list}};
}

json device_json(const std::string &name, const DeviceDetails &device)
{
    return {{"device", device.index},
            {"name", name},
            {"serial_number", device.serial},
            {"firmware_version", utf8_of(device.firmware_version)},
            {"firmware_ean", device.firmware_ean},
            {"hardware_ean", device.hardware_ean}};
}

json configured_modes_json(uint16_t word)
{
    const auto setting = mode_word_to_setting(word);
    return {{"word", word},
            {"text", tw_interface_link_mode_to_str(word).toStdString()},
            {"setting", setting ? json(*setting) : json(nullptr)}};
}

json interface_json(const std::string &name, const InterfaceDetails &interface_)
{
    const bool ethernet = is_ethernet_type(interface_.type);
    json out = {{"device", interface_.device},
                {"interface", interface_.index},
                {"name", name},
                {"type", code_json(interface_.type, tw_interface_type_to_str(interface_.type))},
                {"ethernet", ethernet},
                {"link_state", nullptr},
                {"link_mode", nullptr},
                {"configured_modes", nullptr}};
    if (!ethernet)
        return out;
    out["link_state"] = code_json(interface_.link_state,
                                  tw_interface_link_state_to_str(interface_.link_state));
    if (interface_.link_state == TW_ETH_LINK_STATE_UP) {
        out["link_mode"] = {{"word", interface_.link_mode},
                            {"text", link_mode_text(interface_.link_state, interface_.link_mode).toStdString()}};
    }
    out["configured_modes"] = configured_modes_json(interface_.configured_modes);
    return out;
}

json error_json(const CliError &error)
{
    json details = {{"exit_code", static_cast<int>(error.code())},
                    {"kind", exit_code_name(error.code())},
                    {"message", error.what()},
                    {"function", nullptr},
                    {"status", nullptr}};
    if (error.library_function())
        details["function"] = *error.library_function();
    if (error.status())
        details["status"] = code_json(*error.status(), tw_status_type_to_str(*error.status()));
    return {{"error", details}};
}
