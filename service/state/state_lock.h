// One service per state file: an exclusive lock on "<state file>.lock" beside
// it, held for the life of the process. Two services writing one file would
// each replace it without the other's changes, losing acknowledged writes.
// The lock file names its holder, so the refused instance can say who.
#pragma once

#include <string>

class StateLock {
public:
    StateLock() = default;
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;
    ~StateLock();

    // Locks the file beside `state_path` (a path with no symbolic link left
    // in its last part). False, with a one-line `error`, when another process
    // holds it (naming the state file and that process) or it cannot be made.
    // In a folder that takes no new file (read only), the folder itself is
    // locked: no instance writes there anyway, but two still do not share it.
    bool take(const std::string &state_path, std::string &error);

    // What this instance is ("pid 12, socket /run/.../service.sock"), written
    // into the lock file for an instance that is refused.
    void describe(const std::string &holder);

private:
    int fd_ = -1;
    bool holds_file_ = false;  // false: the folder is locked instead
};
