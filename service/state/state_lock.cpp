#include "state/state_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "state/durable_file.h"

namespace {

// The holder's description as the lock file has it; "unknown" when empty.
std::string holder_of(int fd)
{
    char text[512] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    std::string holder = got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\0'))
        holder.pop_back();
    for (char &c : holder)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return holder.empty() ? "a process that did not say which" : holder;
}

} // namespace

StateLock::~StateLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool StateLock::take(const std::string &state_path, std::string &error)
{
    const std::string lock_path = state_path + ".lock";
    fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    holds_file_ = fd_ >= 0;
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = ::open(folder_of(state_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot open the lock file " + lock_path + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            error = "another pellion-service (" + (holds_file_ ? holder_of(fd_) : std::string("unknown")) +
                    ") already uses the state file " + state_path + "; one service per state file";
        else
            error = "cannot lock " + lock_path + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    describe("pid " + std::to_string(::getpid()));
    return true;
}

void StateLock::describe(const std::string &holder)
{
    if (fd_ < 0 || !holds_file_)
        return;
    const std::string line = holder + "\n";
    // The lock holds either way; a failed write only leaves the holder unnamed.
    [[maybe_unused]] const bool described =
        ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
}
