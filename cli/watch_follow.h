// What `pellionctl watch` knows of the devices between two events, and how it
// follows pushed events: by reading again only what they name (a device's
// name, one interface, one device's interfaces), so a change costs a few
// library calls however many devices are served. Devices that came or went
// move the indices: then everything is read again, as after an event of a
// kind this watch does not know or about a device it has not seen.
#pragma once

#include <optional>
#include <vector>

#include "tidewell/types.h"
#include "watch_changes.h"

class LibraryCalls;

class FollowedDevices {
public:
    bool started() const { return last_.has_value(); }
    const WatchSnapshot &snapshot() const { return *last_; }

    // Reads every device (a fresh scan); what changed since the last read,
    // nothing at the first.
    std::vector<WatchChange> read_all(LibraryCalls &calls);

    // Reads what `events` name and tells what changed. With `only_serial`,
    // changes of other devices are not read (unless devices came or went).
    // Throws CliError when the service is unreachable.
    std::vector<WatchChange> follow(LibraryCalls &calls, const std::vector<Ttw_change> &events,
                                    std::optional<uint64_t> only_serial = std::nullopt);

private:
    std::optional<WatchSnapshot> last_;
};
