// What the kernel's link notifications tell a watcher of the host devices:
// an interface the configuration does not list tells nothing (the backend
// does not note it); a served interface whose up/down state or alias changed
// is read again alone; a change to which interfaces are served (one came,
// went or was renamed) means reading everything.
#pragma once

#include <cstdint>
#include <utility>

#include "devices/changed_parts.h"
#include "devices/host/rtnl_link_messages.h"

class LinkNews {
public:
    // A served interface as the kernel reports it now: takes over its flags
    // and alias, and notes the interface when either changed.
    void take_over(uint64_t serial, uint16_t interface_, HostLink &served, const HostLink &now);
    // The served interfaces were read again and came out otherwise.
    void served_changed() { news_.everything = true; }
    // What was noted since the last call.
    ChangedParts take() { return std::exchange(news_, ChangedParts{}); }

private:
    ChangedParts news_;
};
