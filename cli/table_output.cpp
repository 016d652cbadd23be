#include "table_output.h"

#include "text_table.h"
#include "tidewell/code_texts.h"
#include "tidewell/qstring_utf8.h"

std::string address_text(uint16_t device, const std::optional<uint16_t> &interface_)
{
    std::string text = std::to_string(device);
    if (interface_)
        text += "/" + std::to_string(*interface_);
    return text;
}

std::string listing_table(const std::vector<DeviceSummary> &devices)
{
    if (devices.empty())
        return "No Norvane Pellion interfaces found.\n";
    std::vector<TableRow> rows{{"ADDRESS", "NAME", "SERIAL", "TYPE"}};
    for (const DeviceSummary &device : devices) {
        rows.push_back({address_text(device.index, std::nullopt), device.name,
                        std::to_string(device.serial), ""});
        for (const InterfaceSummary &interface_ : device.interfaces) {
            rows.push_back({address_text(device.index, interface_.index), "  " + interface_.name, "",
                            tw_interface_type_to_str(interface_.type).toStdString()});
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
