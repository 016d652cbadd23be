// The write path, the same for every device backend: the backend carries a
// change out at once (readers see it from then on), the state writer makes it
// durable, and only then is its client answered. A backend whose devices must
// never run ahead of the file (the host's kernel) carries the change out once
// it is durable instead (DeviceBackend::complete); if the device refuses it
// then, the file is put back before that client hears the refusal.
//
// Group commit: one write of the state file runs at a time; every change that
// arrives meanwhile waits, and the next write takes all of them together. A
// write that fails answers each change in it with TW_STATUS_OPERATION_FAILED
// (and why) and puts each changed value back to the one the file holds, unless a later
// change to the same value still waits for its own write.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "devices/device_backend.h"
#include "state/state_change.h"
#include "state/state_store.h"
#include "state/state_writer.h"

class GroupCommit {
public:
    using Waiter = uint64_t;  // whom to answer: a client's number
    struct Answer {
        Waiter waiter;
        Outcome outcome;  // the device's refusal comes with its reason
    };

    // `backends` are the served ones (an undone change goes back to each, and
    // the one that holds its serial number takes it), `store` holds what the
    // file holds, `writer` writes it.
    GroupCommit(DeviceBackends backends, StateStore &store, StateWriter &writer);

    // Takes a change the backend has carried out; `waiter` is answered once
    // it is durable or has failed.
    void submit(AppliedChange applied, Waiter waiter);
    // Readable when the running write has ended: then call finish_write().
    int ready_fd() const { return writer_.ready_fd(); }
    // Ends the running write (waiting for it if need be): the answers for
    // every change it held, in order. Starts the next write when changes wait.
    std::vector<Answer> finish_write();
    // True while a write runs or changes wait for one.
    bool busy() const { return writer_.running() || !waiting_.empty(); }
    // What the file holds with every change not yet durable laid over it:
    // what the devices show now, and what a reload lays over the new devices.
    PersistedState served_state() const;

private:
    struct Pending {
        AppliedChange applied;
        Waiter waiter;
            // Set for the write that puts the file back after the device refused
        // a durable change: the refusal its waiter hears once that is written.
        std::optional<Outcome> refused = std::nullopt;
    };
    // A value with changes not yet durable: what the file holds for it, and
    // how many of those changes are still pending.
    struct Touched {
        StateChange durable;
        int pending = 0;
    };

    void start_write();
    std::vector<Touched>::iterator find_touched(const StateChange &change);
    // Has the backends carry out a durable change (DeviceBackend::complete).
    Outcome complete(const AppliedChange &applied);

    DeviceBackends backends_;
    StateStore &store_;
    StateWriter &writer_;
    std::vector<Pending> writing_;  // in the running write
    std::vector<Pending> waiting_;  // for the next one
    PersistedState writing_state_;  // the file's text-to-be of the running write
    std::vector<Touched> touched_;
};
