/*
 * Replaces a file by way of a locked temporary, and clears away temporaries that dead processes
 * left. write_file_durably() puts the new text in place and flushes the folder; if that flush
 * fails, it goes through the same steps with the previous text. remove_dead_temporaries() judges a
 * leftover by the pid in its name and the lock on it, so the naming and locking in put_in_place()
 * must stay in step with temporary_owner() and abandoned().
 */
#include "state/durable_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

#include "base/service_log.h"

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

// Reads errno, so call it before anything else can overwrite the failed call's value.
std::string system_error(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// write() may take only part of the text: if 4 of 10 bytes go, the next call starts at byte 4. A
// return of 0 counts as failure, or the loop might never end.
bool write_all(int fd, const std::string &text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// Writes `text` to the temporary, flushes it and renames it over `path`.
bool put_in_place(const std::string &path, const std::string &text, std::string &error)
{
    // The pid keeps instances apart, but one process uses the same name each time, so its writes
    // to one path must not overlap.
    const std::string temporary = path + std::string(kTemporaryMark) + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = system_error("cannot create " + temporary);
        return false;
    }
    // Held until the rename: tells a starting instance that this one is still
    // writing it, even where it cannot see this process.
    ::flock(fd, LOCK_EX);
    // Each step runs only if the one before it succeeded, and the error text is made before
    // unlink() and close() can change errno. Without the flush ahead of the rename, a crash could
    // leave the final name on a file whose contents never reached the disk.
    bool done = write_all(fd, text);
    if (!done)
        error = system_error("cannot write " + temporary);
    else if (!(done = ::fsync(fd) == 0))
        error = system_error("cannot flush " + temporary);
    else if (!(done = ::rename(temporary.c_str(), path.c_str()) == 0))
        error = system_error("cannot rename " + temporary + " to " + path);
    if (!done)
        ::unlink(temporary.c_str());
    ::close(fd);
    return done;
}

bool flush_folder(const std::string &path, FolderSync sync_folder, std::string &error)
{
    const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = folder >= 0 && sync_folder(folder) == 0;
    if (!flushed)
        error = system_error("cannot flush the folder of " + path);
    if (folder >= 0)
        ::close(folder);
    return flushed;
}

// The pid in a temporary's name "<state file>.tmp-<pid>"; 0 when `name` is not one.
pid_t temporary_owner(const std::string &name, const std::string &state_name)
{
    const std::string prefix = state_name + std::string(kTemporaryMark);
    // At most nine digits are taken, so the number fits a 32-bit pid_t. With the state name
    // "state", "state.tmp-412" builds up 4, 41, 412, while "state.tmp-4x" gives 0.
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 9)
        return 0;
    pid_t pid = 0;
    for (const char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// True when no running process may be writing the temporary at `path`, made
// by process `owner`: that process is gone (or is this one, which has not
// written yet), and nobody holds the file's lock.
bool abandoned(const std::string &path, pid_t owner)
{
    // Signal 0 only asks whether the process exists. A failure other than ESRCH, such as EPERM for
    // another user's process, means that it does.
    if (owner != ::getpid() && (::kill(owner, 0) == 0 || errno != ESRCH))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock fail at once instead of waiting for the writer. A lock gained here
    // ends with the close.
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unlocked;
}

} // namespace

std::string folder_of(const std::string &path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

DurableWrite write_file_durably(const std::string &path, const std::string &text, const std::string &previous,
                                FolderSync sync_folder)
{
    DurableWrite outcome;
    if (!put_in_place(path, text, outcome.problem))
        return outcome;
    if (flush_folder(path, sync_folder, outcome.problem)) {
        outcome.written = true;
        return outcome;
    }
    std::string error;
    if (put_in_place(path, previous, error)) {
        flush_folder(path, sync_folder, error);
        outcome.problem += "; the previous version is back in place";
        return outcome;
    }
    outcome.written = true;
    outcome.problem += "; the previous version cannot be put back (" + error + "), so the new one stays";
    return outcome;
}

void remove_dead_temporaries(const std::string &path)
{
    const std::filesystem::path state(path);
    const std::string state_name = state.filename().string();
    std::error_code code;
    // Given an error code, the iterator for a folder that cannot be opened is simply at its end,
    // so nothing is removed.
    for (const auto &entry : std::filesystem::directory_iterator(folder_of(path), code)) {
        const pid_t owner = temporary_owner(entry.path().filename().string(), state_name);
        if (owner <= 0 || !entry.is_regular_file(code) || !abandoned(entry.path().string(), owner))
            continue;
        if (::unlink(entry.path().c_str()) == 0)
            log_event("removed " + entry.path().string() + ", left by process " + std::to_string(owner) +
                      " when it was stopped mid-write");
        else
            log_event(system_error("cannot remove the leftover " + entry.path().string()));
    }
}
