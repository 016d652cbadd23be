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

    // Makes the path usable before anything is locked or read: creates the
    // missing folders; a symbolic link at the path is followed (to its final
    // target, whose folder then holds the file and its temporaries, so the
    // link stays and the target is what is written). False, with a one-line
    // `error`, when the path is a folder or anything else but a file, or a
    // link leads nowhere usable. load() calls it when nobody did.
    bool prepare(std::string &error);

    // Reads the file (a missing file is an empty state). A corrupt or unreadable
    // file is renamed to "<path>.corrupt-<seconds since 1970>" and logged, and
    // the state starts empty. Temporaries left by killed instances are removed.
    // False, with `error` set, when the folder cannot be created or a bad file
    // cannot be set aside.
    bool load(std::string &error);

    const PersistedState &state() const { return state_; }
    // The file written: the path given, or the target of a link there.
    const std::string &path() const { return path_; }

    // The file now holds `written`.
    void adopt(PersistedState written) { state_ = std::move(written); }

private:
    std::string path_;
    bool prepared_ = false;
    PersistedState state_;
};
