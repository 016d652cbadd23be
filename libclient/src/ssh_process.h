// One running ssh: its standard input and output are our end of a socket pair
// (so the socket layer moves the bytes as on a local connection), its standard
// error a pipe we read when something failed.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "deadline.h"
#include "ssh_failure.h"

class SshProcess {
public:
    SshProcess() = default;
    SshProcess(const SshProcess &) = delete;
    SshProcess &operator=(const SshProcess &) = delete;
    ~SshProcess() { stop(); }

    // Starts `command` (searched on PATH). On success `fd` is our end of the
    // pipe to it; false when it could not be started.
    bool start(const std::vector<std::string> &command, int &fd);
    bool running() const { return pid_ > 0; }

    // Waits until ssh has ended (it closed its end) or the deadline passed,
    // then tells how it ended; a running ssh is reported with exit code -1.
    SshOutcome outcome(const Deadline &deadline);

    // Ends ssh (the shared connection, if any, stays) and reaps it.
    void stop();

private:
    void read_stderr();

    pid_t pid_ = -1;
    int stderr_fd_ = -1;
    int exit_code_ = -1;
    bool exited_ = false;
    std::string stderr_text_;
};
