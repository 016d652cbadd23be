// A snapshot the caller asked the library to hold (tw_take_snapshot): the
// reads it covers are answered from it, each with the reply the service gave
// that very request when the snapshot was taken.
#pragma once

#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "protocol/snapshot.h"

class HeldSnapshot {
public:
    explicit HeldSnapshot(const std::vector<protocol::SnapshotItem> &items);

    // The reply to `request` when the snapshot holds it.
    std::optional<protocol::Reply> answer(const protocol::Request &request) const;

    // Whether an operation changes the bench (or makes it blink), so that a
    // snapshot taken before it no longer tells what a read would.
    static bool ends_snapshot(protocol::Operation op);

private:
    std::map<std::tuple<protocol::Operation, uint16_t, uint16_t>, protocol::Reply> replies_;
};
