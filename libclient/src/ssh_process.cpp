#include "ssh_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr size_t kStderrKept = 16384;

void close_fd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void nap_ms(long ms)
{
    timespec pause{0, ms * 1000000L};
    ::nanosleep(&pause, nullptr);
}

} // namespace

bool SshProcess::start(const std::vector<std::string> &command, int &fd)
{
    stop();
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        ::close(pair[0]);
        ::close(pair[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    // A caller that ignores SIGPIPE (pellionctl does) must not pass that on.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    ::close(errors[1]);
    if (failed != 0) {
        ::close(pair[0]);
        ::close(errors[0]);
        return false;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    stderr_fd_ = errors[0];
    exit_code_ = -1;
    exited_ = false;
    stderr_text_.clear();
    fd = pair[0];
    return true;
}

void SshProcess::read_stderr()
{
    char buffer[4096];
    while (stderr_fd_ >= 0) {
        const ssize_t n = ::read(stderr_fd_, buffer, sizeof buffer);
        if (n > 0) {
            if (stderr_text_.size() < kStderrKept)
                stderr_text_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
}

SshOutcome SshProcess::outcome(const Deadline &deadline)
{
    while (pid_ > 0 && !exited_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            exited_ = true;
            exit_code_ = (done == pid_ && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (deadline.passed())
            break;
        read_stderr();  // keeps a chatty ssh from filling the pipe while we wait
        nap_ms(2);
    }
    read_stderr();
    return SshOutcome{true, exited_ ? exit_code_ : -1, stderr_text_};
}

void SshProcess::stop()
{
    if (pid_ > 0 && !exited_) {
        // ssh is only a client of the shared connection (or holds nothing
        // worth keeping once our end is closed), so ending it loses nothing.
        ::kill(pid_, SIGTERM);
        for (int waited = 0;; waited += 2) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_ || (done < 0 && errno != EINTR))
                break;
            if (waited == 2000)
                ::kill(pid_, SIGKILL);
            nap_ms(2);
        }
    }
    pid_ = -1;
    exited_ = false;
    close_fd(stderr_fd_);
}
