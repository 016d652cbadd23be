// The service's change events as `pellionctl watch` waits for them: a
// subscription through the client library, and a wait that ends when changes
// arrived, the subscription ended, or Ctrl+C was pressed. The library must be
// initialised (LibraryCalls) for as long as the subscription is used.
#pragma once

#include <csignal>
#include <cstdint>
#include <vector>

#include "tidewell/types.h"

class ChangeEvents {
public:
    enum class Wait { changes, ended, interrupted };

    ChangeEvents() = default;
    ChangeEvents(const ChangeEvents &) = delete;
    ChangeEvents &operator=(const ChangeEvents &) = delete;
    ~ChangeEvents();

    // TW_STATUS_SUCCESS, TW_STATUS_NOT_IMPLEMENTED from a service that cannot
    // push changes, or the status of an unreachable service.
    Ttw_status subscribe();

    // Blocks until one of the three happens; `interrupted` is the flag the
    // signal handler of SIGINT and SIGTERM sets. After `changes`, changes()
    // holds the events that arrived, in their order.
    Wait wait(volatile std::sig_atomic_t &interrupted);
    const std::vector<Ttw_change> &changes() const { return changes_; }

private:
    int fd_ = -1;
    std::vector<Ttw_change> changes_;
};
