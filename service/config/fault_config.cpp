/*
 * Reads the [faults] table into a FaultInjection: the connection drop setting, delays by operation
 * and a list of forced statuses. read_faults_table walks the two arrays of tables through
 * for_each_entry, whose callbacks add to one shared result, and names of operations and statuses
 * become codes by a search of the protocol's own definitions. A wrong entry ends the reading with
 * an exception, so no partial result is returned.
 */
#include "config/fault_config.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/toml_reading.h"

namespace {

constexpr int64_t kLongestDelayMs = 60'000;  // longer only hides a hung test

std::optional<protocol::Operation> operation_named(std::string_view name)
{
    // Codes are tried one by one, and those without a layout are skipped before the cast. The
    // counter must be wider than uint8_t, which would wrap from 255 to 0 and never end the loop.
    for (unsigned code = 1; code <= 255; ++code) {
        if (!protocol::layout_of(static_cast<uint8_t>(code)))
            continue;
        const auto op = static_cast<protocol::Operation>(code);
        if (protocol::operation_name(op) == name)
            return op;
    }
    return std::nullopt;
}

std::optional<Ttw_status> status_named(std::string_view name)
{
#define TW_STATUS_BY_NAME(status_name, value, has_text) \
    if (name == #status_name)                           \
        return static_cast<Ttw_status>(value);
    // Expands to one comparison per status in the map, against the identifier's spelling, so a
    // status added to the map is found here without a change.
    TW_STATUS_MAP(TW_STATUS_BY_NAME)
#undef TW_STATUS_BY_NAME
    return std::nullopt;
}

std::optional<uint16_t> optional_index(const toml::table &table, std::string_view key)
{
    // An empty result means the key is absent, which is distinct from an index of 0.
    const toml::node *node = table.get(key);
    if (!node)
        return std::nullopt;
    return static_cast<uint16_t>(read_integer(*node, key, 0, 65535));
}

protocol::Operation operation_in(const toml::table &table, std::string_view where)
{
    const toml::node &node = required(table, "operation", where);
    if (!node.is_string())
        fail_at(node, "\"operation\" must name a library function, e.g. \"tw_get_device_name\"");
    const std::string name = read_string(node, "operation");
    const auto op = operation_named(name);
    if (!op)
        fail_at(node, "unknown operation \"" + name + "\"");
    return *op;
}

Ttw_status status_in(const toml::table &table, std::string_view where)
{
    const toml::node &node = required(table, "status", where);
    if (node.is_string()) {
        const std::string name = read_string(node, "status");
        const auto status = status_named(name);
        if (!status)
            fail_at(node, "unknown status \"" + name + "\"");
        // Success carries a result the service would have to make up.
        if (*status == TW_STATUS_SUCCESS)
            fail_at(node, "a forced status must be a failure");
        return *status;
    }
    // A number need not be a status known by name; the lower bound 1 keeps 0 out.
    return static_cast<Ttw_status>(read_integer(node, "status", 1, 65535));
}

// Each entry of the array of tables [[faults.<key>]], when there is one.
template <typename Each>
void for_each_entry(const toml::table &faults, std::string_view key, Each each)
{
    const toml::node *node = faults.get(key);
    if (node == nullptr)
        return;
    const std::string header = "faults." + std::string(key);
    for (const toml::node &entry : read_table_array(*node, header))
        each(*entry.as_table(), "a [[" + header + "]] entry");
}

}  // namespace

FaultInjection read_faults_table(const toml::table &faults)
{
    reject_unknown_keys(faults, {"drop_connection_after", "delay", "status"}, "the [faults] table");
    FaultInjection result;
    if (const toml::node *node = faults.get("drop_connection_after"))
        result.drop_connection_after =
            static_cast<uint32_t>(read_integer(*node, "drop_connection_after", 0, 1'000'000'000));
    for_each_entry(faults, "delay", [&result](const toml::table &entry, const std::string &where) {
        reject_unknown_keys(entry, {"operation", "milliseconds"}, where);
        const protocol::Operation op = operation_in(entry, where);
        // Assignment by operation: a second [[faults.delay]] entry for the same operation replaces
        // the first, while the forced statuses below are all kept, in file order.
        result.delays[op] = std::chrono::milliseconds(
            read_integer(required(entry, "milliseconds", where), "milliseconds", 0, kLongestDelayMs));
    });
    for_each_entry(faults, "status", [&result](const toml::table &entry, const std::string &where) {
        reject_unknown_keys(entry, {"operation", "status", "device", "interface"}, where);
        ForcedStatus rule;
        rule.operation = operation_in(entry, where);
        rule.status = status_in(entry, where);
        rule.device = optional_index(entry, "device");
        rule.interface_ = optional_index(entry, "interface");
        result.forced_statuses.push_back(rule);
    });
    return result;
}
