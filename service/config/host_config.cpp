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
        // An entry that is not a string gives a null pointer, so that test has to come first. The
        // size is counted in bytes.
        if (!text || text->get().empty() || text->get().size() > 64)
            fail_at(entry, "\"interfaces\" entries must be interface names or patterns of 1 to 64 characters");
        patterns.push_back(text->get());
    }
    return patterns;
}

// A literal name (no glob characters) that a pattern of `patterns` matches.
bool overlaps(const std::vector<std::string> &patterns, const std::vector<std::string> &others)
{
    for (const std::string &pattern : others) {
        // Name matching is tried only for an entry without glob characters; a glob counts only
        // when the other list has the identical text. That makes the check one-sided: with
        // patterns ["t1-*"] and others ["t1-0"] it is true, with the two swapped it is false, so
        // parse_host_config calls it both ways.
        const bool literal = pattern.find_first_of("*?[") == std::string::npos;
        if (std::find(patterns.begin(), patterns.end(), pattern) != patterns.end() ||
            (literal && name_matches(patterns, pattern)))
            return true;
    }
    return false;
}

}  // namespace

HostSelection read_host_table(const toml::node &host)
{
    const auto *table = host.as_table();
    if (!table)
        fail_at(host, "\"host\" must be a table ([host])");
    reject_unknown_keys(*table, {"interfaces", "group"}, "[host]");
    HostSelection selection;
    // A group lists its own interfaces: [host] interfaces may then be left out.
    if (table->get("interfaces") || !table->get("group"))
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
            const std::string &text = name->as_string()->get();
            if (check_name(text) != TW_STATUS_SUCCESS)
                fail_at(*name, "a host group's \"name\" must be 1 to " + std::to_string(kMaxNameBytes) +
                                   " bytes without control characters");
            HostGroup read{text, read_patterns(group, "a host group")};
            for (const HostGroup &earlier : selection.groups) {
                if (earlier.name == text)
                    fail_at(*name, "two host groups are named \"" + text + "\"");
                if (overlaps(earlier.interfaces, read.interfaces) || overlaps(read.interfaces, earlier.interfaces))
                    fail_at(group, "host groups \"" + earlier.name + "\" and \"" + text +
                                       "\" name the same interface; an interface joins one group");
            }
            selection.groups.push_back(std::move(read));
        }
    }
    return selection;
}
