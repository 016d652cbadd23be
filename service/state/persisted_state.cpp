#include "state/persisted_state.h"

#include <sstream>

#include "base/toml_reading.h"
#include "tidewell/can_settings.h"

namespace {

// CAN settings as the state file holds them: whole numbers, sample points in 1/1000.
toml::table can_settings_table(const CanSettings &can)
{
    // TOML integers are signed 64-bit, which holds each of these fields without loss. A sample
    // point of 87.5 % is written as 875.
    toml::table table;
    table.insert("bitrate", static_cast<int64_t>(can.bitrate));
    table.insert("sample_point", static_cast<int64_t>(can.sample_point));
    table.insert("data_bitrate", static_cast<int64_t>(can.data_bitrate));
    table.insert("data_sample_point", static_cast<int64_t>(can.data_sample_point));
    table.insert("restart_ms", static_cast<int64_t>(can.restart_ms));
    return table;
}

CanSettings read_can_settings_table(const toml::node &node)
{
    const auto *table = node.as_table();
    if (!table)
        fail_at(node, "\"can\" must be a table");
    // A missing key reads as 0, so without this check a misspelt one would silently turn its
    // setting into 0.
    reject_unknown_keys(*table, {"bitrate", "sample_point", "data_bitrate", "data_sample_point", "restart_ms"},
                        "the CAN settings");
    // The upper limits keep the casts below exact: no accepted number is too large for its field.
    // Sample points end at 999, that is 99.9 %.
    const auto number = [table](std::string_view key, int64_t highest) {
        const toml::node *value = table->get(key);
        return value ? read_integer(*value, key, 0, highest) : 0;
    };
    CanSettings can;
    can.bitrate = static_cast<uint32_t>(number("bitrate", UINT32_MAX));
    can.sample_point = static_cast<uint16_t>(number("sample_point", 999));
    can.data_bitrate = static_cast<uint32_t>(number("data_bitrate", UINT32_MAX));
    can.data_sample_point = static_cast<uint16_t>(number("data_sample_point", 999));
    can.restart_ms = static_cast<uint32_t>(number("restart_ms", UINT32_MAX));
    return can;
}

// PLCA settings as the state file holds them; the values are checked by the
// PLCA rule when they are put back, not here.
toml::table plca_settings_table(const PlcaSettings &plca)
{
    toml::table table;
    table.insert("enabled", plca.enabled);
    table.insert("node_id", static_cast<int64_t>(plca.node_id));
    table.insert("node_count", static_cast<int64_t>(plca.node_count));
    table.insert("to_timer", static_cast<int64_t>(plca.to_timer));
    table.insert("burst_count", static_cast<int64_t>(plca.burst_count));
    table.insert("burst_timer", static_cast<int64_t>(plca.burst_timer));
    return table;
}

PlcaSettings read_plca_settings_table(const toml::node &node)
{
    const auto *table = node.as_table();
    if (!table)
        fail_at(node, "\"plca\" must be a table");
    reject_unknown_keys(*table, {"enabled", "node_id", "node_count", "to_timer", "burst_count", "burst_timer"},
                        "the PLCA settings");
    PlcaSettings plca;
    if (const toml::node *enabled = table->get("enabled")) {
        if (!enabled->is_boolean())
            fail_at(*enabled, "\"enabled\" must be true or false");
        plca.enabled = enabled->as_boolean()->get();
    }
    const auto number = [table](std::string_view key, uint32_t &value) {
        if (const toml::node *found = table->get(key))
            value = static_cast<uint32_t>(read_integer(*found, key, 0, UINT32_MAX));
    };
    number("node_id", plca.node_id);
    number("node_count", plca.node_count);
    number("to_timer", plca.to_timer);
    number("burst_count", plca.burst_count);
    number("burst_timer", plca.burst_timer);
    return plca;
}

} // namespace

std::string format_state(const PersistedState &state)
{
    toml::array devices;
    for (const auto &[serial, device] : state) {
        toml::table entry;
        entry.insert("serial", static_cast<int64_t>(serial));
        if (device.name)
            entry.insert("name", *device.name);
        toml::array interfaces;
        for (const auto &[index, port] : device.interfaces) {
            toml::table port_entry;
            port_entry.insert("index", static_cast<int64_t>(index));
            if (port.name)
                port_entry.insert("name", *port.name);
            if (port.mode)
                port_entry.insert("mode", static_cast<int64_t>(*port.mode));
            if (port.can)
                port_entry.insert("can", can_settings_table(*port.can));
            if (port.plca)
                port_entry.insert("plca", plca_settings_table(*port.plca));
            interfaces.push_back(std::move(port_entry));
        }
        if (!interfaces.empty())
            entry.insert("interface", std::move(interfaces));
        devices.push_back(std::move(entry));
    }
    toml::table root;
    root.insert("format", 1);
    if (!devices.empty())
        root.insert("device", std::move(devices));
    std::ostringstream out;
    out << "# pellion-service state: names, link modes, CAN and PLCA settings set through the client library.\n" << root << "\n";
    return out.str();
}

namespace {

std::optional<std::string> optional_name(const toml::table &table)
{
    const toml::node *node = table.get("name");
    if (!node)
        return std::nullopt;
    return read_string(*node, "name");
}

// The entries of an array of tables that may be missing.
const toml::array *optional_table_array(const toml::table &table, std::string_view key, std::string_view header)
{
    const toml::node *node = table.get(key);
    // The result points into the parsed document, so it must not be used after that is gone.
    return node ? &read_table_array(*node, header) : nullptr;
}

void read_interface_state(const toml::table &entry, DeviceState &device)
{
    const int64_t index = read_integer(required(entry, "index", "an interface"), "index", 0, 0xFFFF);
    InterfaceState &port = device.interfaces[static_cast<uint16_t>(index)];
    port.name = optional_name(entry);
    if (const toml::node *mode = entry.get("mode"))
        port.mode = static_cast<uint16_t>(read_integer(*mode, "mode", 0, 0xFFFF));
    if (const toml::node *can = entry.get("can"))
        port.can = read_can_settings_table(*can);
    if (const toml::node *plca = entry.get("plca"))
        port.plca = read_plca_settings_table(*plca);
}

} // namespace

std::optional<PersistedState> parse_state(std::string_view text, std::string &problem)
{
    try {
        const toml::table root = parse_toml(text, "state");
        const toml::node *format = root.get("format");
        if (!format || !format->is_integer() || format->as_integer()->get() != 1)
            throw TomlError("unknown or missing \"format\"", format ? line_of(*format) : 1);
        PersistedState state;
        if (const toml::array *devices = optional_table_array(root, "device", "device")) {
            for (const toml::node &node : *devices) {
                // Dereferenced without a check, relying on read_table_array() to have refused
                // arrays that hold anything but tables.
                const toml::table &entry = *node.as_table();
                const int64_t serial = read_integer(required(entry, "serial", "a device"), "serial", 0, INT64_MAX);
                // Devices are keyed by serial, so a repeated serial adds to the same device, and
                // its name is replaced by the later entry's, set or not.
                DeviceState &device = state[static_cast<uint64_t>(serial)];
                device.name = optional_name(entry);
                if (const toml::array *interfaces = optional_table_array(entry, "interface", "device.interface")) {
                    for (const toml::node &port_node : *interfaces)
                        read_interface_state(*port_node.as_table(), device);
                }
            }
        }
        return state;
    } catch (const TomlError &error) {
        problem = "line " + std::to_string(error.line()) + ": " + error.what();
    }
    return std::nullopt;
}
