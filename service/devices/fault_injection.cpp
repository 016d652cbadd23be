#include "devices/fault_injection.h"

#include <string>
#include <string_view>

namespace {

constexpr int64_t kLongestDelayMs = 60'000;  // longer only hides a hung test

uint32_t line_of(const toml::node &node)
{
    return node.source().begin.line;
}

std::optional<protocol::Operation> operation_named(std::string_view name)
{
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
    TW_STATUS_MAP(TW_STATUS_BY_NAME)
#undef TW_STATUS_BY_NAME
    return std::nullopt;
}

const toml::table &as_table(const toml::node &node, std::string_view what)
{
    if (const toml::table *table = node.as_table())
        return *table;
    throw FaultConfigError(std::string(what) + " must be a table", line_of(node));
}

int64_t integer_in(const toml::table &table, std::string_view key, int64_t lowest, int64_t highest)
{
    const toml::node *node = table.get(key);
    if (node == nullptr)
        throw FaultConfigError("missing key '" + std::string(key) + "'", line_of(table));
    const std::optional<int64_t> value = node->value<int64_t>();
    if (!node->is_integer() || !value || *value < lowest || *value > highest)
        throw FaultConfigError("'" + std::string(key) + "' must be a whole number from " +
                                   std::to_string(lowest) + " to " + std::to_string(highest),
                               line_of(*node));
    return *value;
}

std::optional<uint16_t> optional_index(const toml::table &table, std::string_view key)
{
    if (!table.contains(key))
        return std::nullopt;
    return static_cast<uint16_t>(integer_in(table, key, 0, 65535));
}

protocol::Operation operation_in(const toml::table &table)
{
    const toml::node *node = table.get("operation");
    if (node == nullptr || !node->is_string())
        throw FaultConfigError("'operation' must name a library function, e.g. \"tw_get_device_name\"",
                               line_of(node ? *node : static_cast<const toml::node &>(table)));
    const std::string name = node->value<std::string>().value_or("");
    const auto op = operation_named(name);
    if (!op)
        throw FaultConfigError("unknown operation '" + name + "'", line_of(*node));
    return *op;
}

Ttw_status status_in(const toml::table &table)
{
    const toml::node *node = table.get("status");
    if (node == nullptr)
        throw FaultConfigError("missing key 'status'", line_of(table));
    if (node->is_string()) {
        const std::string name = node->value<std::string>().value_or("");
        const auto status = status_named(name);
        if (!status)
            throw FaultConfigError("unknown status '" + name + "'", line_of(*node));
        // Success carries a result the service would have to make up.
        if (*status == TW_STATUS_SUCCESS)
            throw FaultConfigError("a forced status must be a failure", line_of(*node));
        return *status;
    }
    return static_cast<Ttw_status>(integer_in(table, "status", 1, 65535));
}

void check_keys(const toml::table &table, std::initializer_list<std::string_view> allowed)
{
    for (const auto &[key, value] : table) {
        bool known = false;
        for (std::string_view name : allowed)
            known = known || key.str() == name;
        if (!known)
            throw FaultConfigError("unknown key '" + std::string(key.str()) + "'", line_of(value));
    }
}

template <typename Each>
void for_each_entry(const toml::table &faults, std::string_view key, Each each)
{
    const toml::node *node = faults.get(key);
    if (node == nullptr)
        return;
    const toml::array *entries = node->as_array();
    if (entries == nullptr)
        throw FaultConfigError("'faults." + std::string(key) + "' must be an array of tables ([[faults." +
                                   std::string(key) + "]])",
                               line_of(*node));
    for (const toml::node &entry : *entries)
        each(as_table(entry, "faults." + std::string(key) + " entry"));
}

}  // namespace

std::chrono::milliseconds FaultInjection::delay_for(const protocol::Request &request) const
{
    const auto found = delays.find(request.op);
    return found == delays.end() ? std::chrono::milliseconds(0) : found->second;
}

std::optional<Ttw_status> FaultInjection::forced_status_for(const protocol::Request &request) const
{
    // The request's device and interface fields only count where the
    // operation carries them.
    const uint8_t fields = protocol::layout_of(static_cast<uint8_t>(request.op))
                               .value_or(protocol::OperationLayout{})
                               .request_fields;
    for (const ForcedStatus &rule : forced_statuses) {
        if (rule.operation != request.op)
            continue;
        if (rule.device && (!(fields & protocol::field_device) || *rule.device != request.device))
            continue;
        if (rule.interface_ &&
            (!(fields & protocol::field_interface) || *rule.interface_ != request.interface_))
            continue;
        return rule.status;
    }
    return std::nullopt;
}

bool FaultInjection::drops_connection(uint32_t answered) const
{
    return drop_connection_after && answered >= *drop_connection_after;
}

FaultInjection parse_fault_injection(const toml::table &faults)
{
    check_keys(faults, {"drop_connection_after", "delay", "status"});
    FaultInjection result;
    if (faults.contains("drop_connection_after"))
        result.drop_connection_after =
            static_cast<uint32_t>(integer_in(faults, "drop_connection_after", 0, 1'000'000'000));
    for_each_entry(faults, "delay", [&result](const toml::table &entry) {
        check_keys(entry, {"operation", "milliseconds"});
        const protocol::Operation op = operation_in(entry);
        result.delays[op] = std::chrono::milliseconds(integer_in(entry, "milliseconds", 0, kLongestDelayMs));
    });
    for_each_entry(faults, "status", [&result](const toml::table &entry) {
        check_keys(entry, {"operation", "status", "device", "interface"});
        ForcedStatus rule;
        rule.operation = operation_in(entry);
        rule.status = status_in(entry);
        rule.device = optional_index(entry, "device");
        rule.interface_ = optional_index(entry, "interface");
        result.forced_statuses.push_back(rule);
    });
    return result;
}
