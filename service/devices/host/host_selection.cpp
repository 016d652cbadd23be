/*
 * Decides whether an interface is served by testing its name, then its alternative names, against
 * the patterns of the selection and of each group. An empty pattern list matches nothing.
 */
#include "devices/host/host_selection.h"

#include <fnmatch.h>

bool name_matches(const std::vector<std::string> &patterns, const std::string &name)
{
    // Equality is tried first so that a name containing glob characters matches itself: as a glob,
    // "a[1]" would match only "a1".
    for (const std::string &pattern : patterns)
        if (pattern == name || ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            return true;
    return false;
}

bool any_name_matches(const std::vector<std::string> &patterns, const std::string &name,
                      const std::vector<std::string> &alt_names)
{
    if (name_matches(patterns, name))
        return true;
    for (const std::string &alt_name : alt_names)
        if (name_matches(patterns, alt_name))
            return true;
    return false;
}

bool is_listed(const HostSelection &selection, const std::string &name, const std::vector<std::string> &alt_names)
{
    return any_name_matches(selection.interfaces, name, alt_names) || !groups_of(selection, name, alt_names).empty();
}

std::vector<size_t> groups_of(const HostSelection &selection, const std::string &name,
                              const std::vector<std::string> &alt_names)
{
    // Holds indices into `selection.groups`, ascending, each at most once however many names
    // match.
    std::vector<size_t> groups;
    for (size_t g = 0; g < selection.groups.size(); ++g)
        if (any_name_matches(selection.groups[g].interfaces, name, alt_names))
            groups.push_back(g);
    return groups;
}
