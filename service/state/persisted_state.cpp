#include "state/persisted_state.h"

#include <sstream>

#include <toml++/toml.h>

#include "config/toml_text_guard.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"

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
    out << "# pellion-service state: names and link modes set through the client library.\n" << root << "\n";
    return out.str();
}

namespace {

struct StateProblem {
    std::string message;
};

int64_t integer_in(const toml::table &table, std::string_view key, int64_t max)
{
    const auto value = table[key].value<int64_t>();
    if (!value || *value < 0 || *value > max)
        throw StateProblem{"\"" + std::string(key) + "\" missing or out of range"};
    return *value;
}

std::optional<std::string> optional_name(const toml::table &table)
{
    const toml::node *node = table.get("name");
    if (!node)
        return std::nullopt;
    if (!node->is_string())
        throw StateProblem{"\"name\" is not a string"};
    return node->as_string()->get();
}

const toml::array *table_array(const toml::table &table, std::string_view key)
{
    const toml::node *node = table.get(key);
    if (!node)
        return nullptr;
    if (!node->is_array_of_tables())
        throw StateProblem{"\"" + std::string(key) + "\" is not an array of tables"};
    return node->as_array();
}

} // namespace

std::optional<PersistedState> parse_state(std::string_view text, std::string &problem)
{
    if (const size_t line = first_unsafe_toml_line(text)) {
        problem = "line " + std::to_string(line) + ": " + std::string(kUnsafeTomlProblem);
        return std::nullopt;
    }
    try {
        const toml::table root = toml::parse(text);
        if (root["format"].value<int64_t>() != 1)
            throw StateProblem{"unknown or missing \"format\""};
        PersistedState state;
        if (const toml::array *devices = table_array(root, "device")) {
            for (const toml::node &node : *devices) {
                const toml::table &entry = *node.as_table();
                DeviceState &device = state[static_cast<uint64_t>(integer_in(entry, "serial", INT64_MAX))];
                device.name = optional_name(entry);
                if (const toml::array *interfaces = table_array(entry, "interface")) {
                    for (const toml::node &port_node : *interfaces) {
                        const toml::table &port_entry = *port_node.as_table();
                        InterfaceState &port = device.interfaces[static_cast<uint16_t>(integer_in(port_entry, "index", 0xFFFF))];
                        port.name = optional_name(port_entry);
                        if (port_entry.contains("mode"))
                            port.mode = static_cast<uint16_t>(integer_in(port_entry, "mode", 0xFFFF));
                    }
                }
            }
        }
        return state;
    } catch (const toml::parse_error &error) {
        problem = "line " + std::to_string(error.source().begin.line) + ": " + std::string(error.description());
    } catch (const StateProblem &error) {
        problem = error.message;
    }
    return std::nullopt;
}

void apply_state(DeviceSet &devices, const PersistedState &state)
{
    for (SimDevice &device : devices) {
        const auto found = state.find(device.serial);
        if (found == state.end())
            continue;
        const DeviceState &remembered = found->second;
        if (remembered.name && check_name(*remembered.name) == TW_STATUS_SUCCESS)
            device.name = *remembered.name;
        for (const auto &[index, port] : remembered.interfaces) {
            if (index >= device.interfaces.size())
                continue;
            SimInterface &target = device.interfaces[index];
            if (port.name && check_name(*port.name) == TW_STATUS_SUCCESS)
                target.name = *port.name;
            if (port.mode && check_mode_word(target.type, *port.mode) == TW_STATUS_SUCCESS)
                target.configured_mode = *port.mode;
        }
    }
}
