#include "table_output.h"

#include "text_table.h"
#include "tidewell/can_texts.h"
#include "tidewell/code_texts.h"
#include "tidewell/interface_types.h"
#include "tidewell/qstring_utf8.h"

namespace {

// "up" or "down" for Ethernet, the bus state for CAN ("error-active",
// "bus-off"); "-" where a type has no link state or the service does not tell.
std::string link_column(const InterfaceSummary &interface_)
{
    if (interface_.can)
        return std::string(can_state_name(interface_.can->state.state));
    if (!is_ethernet_type(interface_.type))
        return "-";
    return interface_.link_state == TW_ETH_LINK_STATE_UP ? "up" : "down";
}

// The running mode of an Ethernet link that is up; the rates of a CAN
// controller with bit timing ("500 kbit/s", "500 kbit/s, data 2 Mbit/s").
std::string mode_column(const InterfaceSummary &interface_)
{
    if (interface_.can && interface_.can->settings) {
        const CanSettings &settings = *interface_.can->settings;
        std::string rates = bitrate_text(settings.bitrate);
        if (settings.data_bitrate != 0)
            rates += ", data " + bitrate_text(settings.data_bitrate);
        return rates;
    }
    if (!is_ethernet_type(interface_.type) || interface_.link_state != TW_ETH_LINK_STATE_UP)
        return "-";
    return short_link_mode(interface_.link_mode);
}

} // namespace

std::string short_link_mode(uint16_t word)
{
    std::string out;
    // The blank goes before every part but the first, so the result has none at either end.
    const auto add = [&out](const char *part) {
        if (!out.empty())
            out += ' ';
        out += part;
    };
    if (word & TW_ETH_LINK_MODE_10MBIT)
        add("10M");
    if (word & TW_ETH_LINK_MODE_100MBIT)
        add("100M");
    if (word & TW_ETH_LINK_MODE_1000MBIT)
        add("1000M");
    // Half duplex is named only when the full duplex bit is clear; a word with both bits mentions
    // neither.
    if ((word & TW_ETH_LINK_MODE_DUPLEX_HALF) && !(word & TW_ETH_LINK_MODE_DUPLEX_FULL))
        add("half");
    if (word & TW_ETH_LINK_MODE_LEADER)
        add("leader");
    if (word & TW_ETH_LINK_MODE_FOLLOWER)
        add("follower");
    if (word & TW_ETH_LINK_MODE_ANEG)
        add("aneg");
    // A word with only bits that add no part, such as full duplex alone, also ends up as "-".
    return out.empty() ? "-" : out;
}

std::string address_text(uint16_t device, const std::optional<uint16_t> &interface_)
{
    std::string text = std::to_string(device);
    if (interface_)
        text += "/" + std::to_string(*interface_);
    return text;
}

std::string listing_table(const std::vector<DeviceSummary> &devices)
{
    if (devices.empty()) {
        std::string none = kNoDevicesFoundText;
        none.push_back('\n');
        return none;
    }
    std::vector<TableRow> rows{{"ADDRESS", "NAME", "SERIAL", "TYPE", "LINK", "MODE"}};
    for (const DeviceSummary &device : devices) {
        rows.push_back({address_text(device.index, std::nullopt), device.name,
                        std::to_string(device.serial), ""});
        for (const InterfaceSummary &interface_ : device.interfaces) {
            rows.push_back({address_text(device.index, interface_.index), "  " + interface_.name, "",
                            tw_interface_type_to_str(interface_.type).toStdString(), link_column(interface_),
                            mode_column(interface_)});
        }
    }
    return render_table(rows);
}

std::string detail_table(const std::vector<DetailRow> &rows)
{
    std::vector<TableRow> table;
    for (const DetailRow &row : rows)
        table.push_back({utf8_of(row.item), utf8_of(row.data)});
    return render_table(table);
}
