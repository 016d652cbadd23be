// Which host interfaces the service serves and how virtual ones are grouped:
// the [host] table of the configuration.
#pragma once

#include <string>
#include <vector>

// One [[host.group]]: interfaces without a hardware parent that match any of
// `interfaces` form this one device.
struct HostGroup {
    std::string name;
    std::vector<std::string> interfaces;  // names or shell globs
    bool operator==(const HostGroup &) const = default;
};

struct HostSelection {
    std::vector<std::string> interfaces;  // names or shell globs; empty: nothing served
    std::vector<HostGroup> groups;
    bool operator==(const HostSelection &) const = default;
    bool empty() const { return interfaces.empty(); }
};

// Whether `name` matches one of `patterns` (exact names or fnmatch globs).
bool name_matches(const std::vector<std::string> &patterns, const std::string &name);

// Whether an interface's name, or one of its alternative names, matches.
bool any_name_matches(const std::vector<std::string> &patterns, const std::string &name,
                      const std::vector<std::string> &alt_names);
