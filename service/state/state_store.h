// The state file on disk and what it holds. The file is replaced whole
// (durable_file), by the state writer's thread; this object holds what the
// file holds, for the event loop. A file that cannot be read as state is set
// aside under a new name, never overwritten.
#pragma once

#include <string>

#include "state/persisted_state.h"

class StateStore {
public:
    explicit StateStore(std::string path) : path_(std::move(path)) {}

    // Reads the file (a missing file is an empty state). A corrupt or unreadable
    // file is renamed to "<path>.corrupt-<seconds since 1970>" and logged, and
    // the state starts empty. Temporaries left by killed instances are removed.
    // False, with `error` set, when the folder cannot be created or a bad file
    // cannot be set aside.
    bool load(std::string &error);

    const PersistedState &state() const { return state_; }
    const std::string &path() const { return path_; }

    // The file now holds `written`.
    void adopt(PersistedState written) { state_ = std::move(written); }

private:
    std::string path_;
    PersistedState state_;
};
