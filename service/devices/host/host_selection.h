// Which host interfaces the service serves and how virtual ones are grouped:
// the [host] table of the configuration.
#pragma once

#include <string>
#include <vector>

// One [[host.group]]: interfaces without a hardware parent that match any of
// `interfaces` form this one device (and are served: a group lists its own).
struct HostGroup {
    std::string name;
    std::vector<std::string> interfaces;  // names or shell globs
    bool operator==(const HostGroup &) const = default;
};

struct HostSelection {
    std::vector<std::string> interfaces;  // names or shell globs
    std::vector<HostGroup> groups;
    bool operator==(const HostSelection &) const = default;
    bool empty() const { return interfaces.empty() && groups.empty(); }
};

// Whether `name` matches one of `patterns` (exact names or fnmatch globs).
bool name_matches(const std::vector<std::string> &patterns, const std::string &name);

// Whether an interface's name, or one of its alternative names, matches.
bool any_name_matches(const std::vector<std::string> &patterns, const std::string &name,
                      const std::vector<std::string> &alt_names);

// Whether an interface is served: one of its names matches [host] interfaces
// or a group's patterns.
bool is_listed(const HostSelection &selection, const std::string &name, const std::vector<std::string> &alt_names);

// The groups whose patterns match one of the interface's names, in the order
// of the configuration (more than one is a mistake the log reports).
std::vector<size_t> groups_of(const HostSelection &selection, const std::string &name,
                              const std::vector<std::string> &alt_names);
