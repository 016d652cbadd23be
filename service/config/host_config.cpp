#include "config/host_config.h"

#include <algorithm>

#include "base/toml_reading.h"
#include "tidewell/name_rules.h"

namespace {

// A list of interface names or globs, each 1 to 15 bytes as the kernel's names.
std::vector<std::string> read_patterns(const toml::table &table, std::string_view where)
{
    const toml::node *node = table.get("interfaces");
    if (!node)
        fail_at(table, std::string(where) + " lacks the key \"interfaces\"");
    const auto *array = node->as_array();
    if (!array)
        fail_at(*node, "\"interfaces\" must be a list of interface names or patterns like [\"t1-*\", \"can0\"]");
    std::vector<std::string> patterns;
    for (const toml::node &entry : *array) {
        const auto *text = entry.as_string();
        if (!text || text->get().empty() || text->get().size() > 64)
            fail_at(entry, "\"interfaces\" entries must be interface names or patterns of 1 to 64 characters");
        patterns.push_back(text->get());
    }
    return patterns;
}

}  // namespace

HostSelection parse_host_config(const toml::node &host)
{
    const auto *table = host.as_table();
    if (!table)
        fail_at(host, "\"host\" must be a table ([host])");
    reject_unknown_keys(*table, {"interfaces", "group"}, "[host]");
    HostSelection selection;
    selection.interfaces = read_patterns(*table, "[host]");
    if (const toml::node *groups = table->get("group")) {
        const auto *array = groups->as_array();
        if (!array || !array->is_array_of_tables())
            fail_at(*groups, "\"group\" must be an array of tables ([[host.group]])");
        for (const toml::node &entry : *array) {
            const toml::table &group = *entry.as_table();
            reject_unknown_keys(group, {"name", "interfaces"}, "a host group");
            const toml::node *name = group.get("name");
            if (!name || !name->as_string())
                fail_at(group, "a host group needs a \"name\" string");
            if (check_name(name->as_string()->get()) != TW_STATUS_SUCCESS)
                fail_at(*name, "a host group's \"name\" must be 1 to 63 bytes without control characters");
            selection.groups.push_back({name->as_string()->get(), read_patterns(group, "a host group")});
        }
    }
    return selection;
}
