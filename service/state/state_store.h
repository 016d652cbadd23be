// The state file on disk. Every change replaces the file atomically (write a
// temporary file, fsync it, rename it over the old one, fsync the folder), so a
// crash leaves either the old or the new state, never a mix. A file that cannot
// be read as state is set aside under a new name, never overwritten.
#pragma once

#include <string>

#include "state/persisted_state.h"

class StateStore {
public:
    explicit StateStore(std::string path) : path_(std::move(path)) {}

    // Reads the file (a missing file is an empty state). A corrupt or unreadable
    // file is renamed to "<path>.corrupt-<seconds since 1970>" and logged, and
    // the state starts empty. False, with `error` set, when the folder cannot be
    // created or a bad file cannot be set aside.
    bool load(std::string &error);

    const PersistedState &state() const { return state_; }
    const std::string &path() const { return path_; }

    // Makes `next` the state once it is durable on disk; on failure the state
    // and the file stay as they were and `error` says why.
    bool replace(PersistedState next, std::string &error);

private:
    std::string path_;
    PersistedState state_;
};

// Writes `text` to `path` atomically and durably; false with `error` on failure.
bool write_file_durably(const std::string &path, const std::string &text, std::string &error);
