// The real pellion-setter program: its answers without a display, and a
// standard output that is a pipe nobody reads (every console line it writes
// fails, and it must run on regardless).
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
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

struct Outcome {
    int status = -1;  // as waitpid reports it
    std::string out;
    std::string err;
};

std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(got));
    return text;
}

// Runs pellion-setter with exactly `arguments` and `environment` (no more
// variables than those), ending it if it runs longer than 20 s.
Outcome run_setter(const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment)
{
    std::vector<char *> argv{const_cast<char *>(PELLION_SETTER_PATH)};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &variable : environment)
        envp.push_back(const_cast<char *>(variable.c_str()));
    envp.push_back(nullptr);

    // Both outputs go to files: they are read once the program has ended.
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    Outcome outcome;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::fileno(out), STDOUT_FILENO);
        ::dup2(::fileno(err), STDERR_FILENO);
        ::execve(PELLION_SETTER_PATH, argv.data(), envp.data());
        ::_exit(127);
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(pid, &outcome.status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &outcome.status, 0);
            ADD_FAILURE() << "still running after 20 s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::rewind(out);
    std::rewind(err);
    outcome.out = read_all(::fileno(out));
    outcome.err = read_all(::fileno(err));
    std::fclose(out);
    std::fclose(err);
    return outcome;
}

TEST(WindowProgram, AnswersHelpAndVersionAndAMissingDisplayWithoutOne)
{
    const std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "");
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int exitCode;
        std::string outStart;  // standard output begins with it
        std::string errPart;   // the one line on standard error holds it; "" for none
    };
    const Case cases[] = {
        {"-h", {"-h"}, {path}, 0, "Usage: pellion-setter", ""},
        {"--help after --debug", {"--debug", "--help"}, {path}, 0, "Usage: pellion-setter", ""},
        {"-V", {"-V"}, {path}, 0, "pellion-setter ", ""},
        {"--version", {"--version"}, {path}, 0, "pellion-setter ", ""},
        {"no display named", {}, {path}, 1, "", "DISPLAY and WAYLAND_DISPLAY are unset"},
        {"debug, no display named", {"-d"}, {path}, 1, "", "run it in a graphical session"},
        // No X server answers there: the display is named but cannot be opened.
        {"an unreachable display", {}, {path, "DISPLAY=:1999"}, 1, "", "DISPLAY=:1999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run_setter(c.arguments, c.environment);
        ASSERT_TRUE(WIFEXITED(outcome.status)) << describe_end(outcome.status) << ": " << outcome.err;
        EXPECT_EQ(WEXITSTATUS(outcome.status), c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out.substr(0, c.outStart.size()), c.outStart) << outcome.out;
        if (c.errPart.empty()) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_NE(outcome.err.find(c.errPart), std::string::npos) << outcome.err;
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "not one line: " << outcome.err;
        }
    }
}

} // namespace
