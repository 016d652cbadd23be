// Replacing a file so that a crash at any moment leaves either the old or the
// new version whole: write a temporary "<path>.tmp-<pid>", flush it, rename it
// over the file, flush the folder (only then is the rename on disk).
#pragma once

#include <string>
#include <unistd.h>

struct DurableWrite {
    bool written = false;  // the new version is the file now
    std::string problem;   // why not; when written, what went wrong on the way
};

// Flushes an open folder to disk; ::fsync, or a stand-in that fails in tests.
using FolderSync = int (*)(int folder_fd);

// Replaces `path` with `text`. When the folder cannot be flushed after the
// rename, the new version is in place but not certain to survive a power cut:
// `previous` (the version it replaced) is put back the same way, so that what
// the caller reports and what the next start loads agree. Only when that fails
// too does the new version stay, reported as written with the problem.
DurableWrite write_file_durably(const std::string &path, const std::string &text, const std::string &previous,
                                FolderSync sync_folder = ::fsync);

// The folder `path` sits in; "." for a bare file name.
std::string folder_of(const std::string &path);

// Removes the temporaries of `path` that instances which are gone left behind
// when they were killed mid-write, logging each. One whose instance still runs
// (it may be writing it) stays.
void remove_dead_temporaries(const std::string &path);
