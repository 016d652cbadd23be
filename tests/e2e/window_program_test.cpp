// The real pellion-setter program whose standard output is a pipe nobody
// reads: every console line it writes fails, and it must run on regardless.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

std::string describe_end(int status)
{
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exited with " + std::to_string(WEXITSTATUS(status));
}

// A socket in the place of the service that accepts each connection and closes
// it at once, so every library call of the window fails and writes a line.
class ClosingListener {
public:
    ClosingListener()
    {
        char pattern[] = "/tmp/window-pipe-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        path_ = folder_ + "/service.sock";
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(fd_, 8) != 0)
            ADD_FAILURE() << "cannot listen on " << path_;
    }
    ~ClosingListener()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    const std::string &path() const { return path_; }

    // Accepts and closes one connection if one comes within `ms`.
    bool acceptOne(int ms)
    {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, ms) != 1)
            return false;
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return false;
        ::close(connection);
        return true;
    }

private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
};

TEST(WindowProgram, AClosedStandardOutputNeverEndsIt)
{
    ClosingListener service;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);  // nobody will ever read: every write fails

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::setenv("PELLION_SERVICE_SOCKET", service.path().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(PELLION_SETTER_PATH, PELLION_SETTER_PATH, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);

    // "Console window" is written before the first refresh connects; the
    // initialisation and scan failures are written before the next tick's
    // scan connects. Three connections prove that three failed lines passed.
    int connections = 0;
    int status = 0;
    bool ended = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (connections < 3 && std::chrono::steady_clock::now() < giveUp) {
        if (service.acceptOne(100))
            ++connections;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
    }
    EXPECT_FALSE(ended) << "after " << connections << " connections: " << describe_end(status);
    EXPECT_EQ(connections, 3);
    if (!ended) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
    }
}

} // namespace
