// The CAN interfaces the service has taken down to write their timing and not
// yet brought up again, with what it found there: kept in a small file beside
// the state file ("<state file>.can-down") and made durable before the take-down,
// so that a service killed between the two knows at its next start which
// interfaces to bring back up and with which timing. An interface whose
// write ended (up again, or left as found) leaves the file again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tidewell/can_bit_timing.h"

// A controller's timing exactly as it was: what a put-back writes.
struct WholeCanTiming {
    CanBitTiming timing;
    std::optional<CanBitTiming> data_timing;  // FD off without
    uint32_t restart_ms = 0;
    bool operator==(const WholeCanTiming &) const = default;
};

struct CanTakeDown {
    std::string ifname;  // the kernel's interface name
    uint64_t serial = 0;
    uint16_t interface_ = 0;
    bool found_up = false;
    WholeCanTiming found;
    bool operator==(const CanTakeDown &) const = default;
};

// The file's text, one interface a line.
std::string format_take_downs(const std::vector<CanTakeDown> &entries);
// The entries of `text`; a line that is not one is skipped and named in `problems`.
std::vector<CanTakeDown> parse_take_downs(std::string_view text, std::vector<std::string> &problems);

class CanTakeDownFile {
public:
    explicit CanTakeDownFile(std::string path);
    // Reads the file (none: no entries); problems are logged.
    void load();
    const std::vector<CanTakeDown> &entries() const { return entries_; }
    const CanTakeDown *find(const std::string &ifname) const;
    // Adds (or replaces) the entry of `entry.ifname` and makes the file durable;
    // false, with `problem`, when it cannot be written (the entry is then not kept).
    bool add(const CanTakeDown &entry, std::string &problem);
    // Removes the entry of `ifname`; a failed write is logged (the next start
    // finds the interface up and at the timing the state file holds).
    void remove(const std::string &ifname);
    const std::string &path() const { return path_; }

private:
    bool write(const std::vector<CanTakeDown> &entries, std::string &problem);

    std::string path_;
    std::vector<CanTakeDown> entries_;
};
