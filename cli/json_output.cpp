#include "json_output.h"

#include "mode_setting.h"
#include "tidewell/code_texts.h"
#include "tidewell/interface_types.h"
#include "tidewell/qstring_utf8.h"

using json = OutputJson;

namespace {

json code_json(unsigned value, const QString &name)
{
    // The JSON library reads a braced list of pairs that each start with a string as an object, so
    // this is one object with two fields, not an array of arrays.
    return {{"value", value}, {"name", name.toStdString()}};
}

// null for a type that is not Ethernet.
json link_state_json(Ttw_interface_type type, Ttw_eth_link_state state)
{
    if (!is_ethernet_type(type))
        return nullptr;
    return code_json(state, tw_interface_link_state_to_str(state));
}

// {"word", "text"} of the running mode; null unless an Ethernet link is up.
json link_mode_json(Ttw_interface_type type, Ttw_eth_link_state state, uint16_t mode)
{
    if (!is_ethernet_type(type) || state != TW_ETH_LINK_STATE_UP)
        return nullptr;
    return {{"word", mode}, {"text", link_mode_text(state, mode).toStdString()}};
}

// {"state", "bitrate", "data_bitrate"} of a CAN interface (the rates null
// without bit timing or data phase); null for other types or an old service.
json can_summary_json(const InterfaceSummary &interface_)
{
    if (!interface_.can)
        return nullptr;
    const std::optional<CanSettings> &settings = interface_.can->settings;
    return {{"state", std::string(can_state_name(interface_.can->state.state))},
            {"bitrate", settings ? json(settings->bitrate) : json(nullptr)},
            {"data_bitrate", settings && settings->data_bitrate ? json(settings->data_bitrate) : json(nullptr)}};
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
                                                     tw_interface_type_to_str(interface_.type))},
                                  {"link_state", link_state_json(interface_.type, interface_.link_state)},
                                  {"link_mode", link_mode_json(interface_.type, interface_.link_state,
                                                               interface_.link_mode)},
                                  {"can", can_summary_json(interface_)}});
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
    // Empty when the word matches no mode setting exactly; the word and its text are still given
    // then.
    const auto setting = mode_word_to_setting(word);
    return {{"word", word},
            {"text", tw_interface_link_mode_to_str(word).toStdString()},
            {"setting", setting ? json(*setting) : json(nullptr)}};
}

json interface_json(const std::string &name, const InterfaceDetails &interface_)
{
    const bool ethernet = is_ethernet_type(interface_.type);
    // The configured modes start as null, which holds their place as the last field and is the
    // final value for a type that is not Ethernet.
    json out = {{"device", interface_.device},
                {"interface", interface_.index},
                {"name", name},
                {"type", code_json(interface_.type, tw_interface_type_to_str(interface_.type))},
                {"ethernet", ethernet},
                {"link_state", link_state_json(interface_.type, interface_.link_state)},
                {"link_mode", link_mode_json(interface_.type, interface_.link_state, interface_.link_mode)},
                {"configured_modes", nullptr}};
    // Assigning to a key that exists replaces its value and keeps its position in the ordered
    // object.
    if (ethernet)
        out["configured_modes"] = configured_modes_json(interface_.configured_modes);
    return out;
}

json error_json(const CliError &error)
{
    // The three optional fields start as null and are filled in below one by one, so a script
    // finds every key whatever the error carries.
    json details = {{"exit_code", static_cast<int>(error.code())},
                    {"kind", exit_code_name(error.code())},
                    {"message", error.what()},
                    {"function", nullptr},
                    {"status", nullptr},
                    {"reason", nullptr}};
    if (error.library_function())
        details["function"] = *error.library_function();
    if (error.status())
        details["status"] = code_json(*error.status(), tw_status_type_to_str(*error.status()));
    if (error.reason())
        details["reason"] = *error.reason();
    return {{"error", details}};
}
