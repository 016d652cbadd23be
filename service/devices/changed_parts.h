// What may have changed outside any request (the kernel's link notifications),
// and so what a look at the devices has to read again: some interfaces, named
// by their device's serial number and their index, or everything.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

struct ChangedParts {
    bool everything = false;
    std::set<std::pair<uint64_t, uint16_t>> interfaces;  // serial number, interface index

    bool empty() const { return !everything && interfaces.empty(); }
    void add(const ChangedParts &more)
    {
        everything = everything || more.everything;
        interfaces.insert(more.interfaces.begin(), more.interfaces.end());
    }
};
