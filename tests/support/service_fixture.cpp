/*
 * One child process is run per fixture, and pid_ is the state its methods share: positive while a
 * child is unreaped, -1 otherwise. The constructor only prepares paths, the config file and the
 * environment variable; spawn() launches the program, and start() then probes the socket until a
 * message comes back. Ending goes through wait_for_exit() or kill(), which both reap the child and
 * reset pid_. Folder, socket path, state file and log stay the same across restarts, so a
 * restarted service finds what its predecessor left.
 */
#include "service_fixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "raw_socket.h"
#include "test_files.h"

extern char **environ;

ServiceFixture::ServiceFixture(std::string config_toml, std::vector<std::string> extra_args)
    : extra_args_(std::move(extra_args))
{
    // Under /tmp, not $TMPDIR: a socket path must stay below 108 bytes.
    char pattern[] = "/tmp/pellion-test-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error(std::string("cannot create a temporary folder: ") + std::strerror(errno));
    // mkdtemp has replaced the X characters in pattern with the name it created.
    folder_ = pattern;
    socket_path_ = folder_ + "/run/service.sock";
    state_path_ = folder_ + "/state/state.toml";
    log_path_ = folder_ + "/service.log";
    if (!config_toml.empty()) {
        config_path_ = folder_ + "/config.toml";
        std::ofstream(config_path_) << config_toml;
    }
    // Kept so that the destructor can tell a variable that was unset from one that was set, even
    // to an empty value.
    if (const char *previous = std::getenv("PELLION_SERVICE_SOCKET"))
        previous_socket_env_ = previous;
    ::setenv("PELLION_SERVICE_SOCKET", socket_path_.c_str(), 1);
}

ServiceFixture::~ServiceFixture()
{
    if (running()) {
        resume();
        stop();
    }
    if (previous_socket_env_)
        ::setenv("PELLION_SERVICE_SOCKET", previous_socket_env_->c_str(), 1);
    else
        ::unsetenv("PELLION_SERVICE_SOCKET");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void ServiceFixture::spawn()
{
    std::vector<std::string> args{PELLION_SERVICE_PATH, "--socket", socket_path_, "--state", state_path_};
    if (!config_path_.empty()) {
        args.push_back("--config");
        args.push_back(config_path_);
    }
    args.insert(args.end(), extra_args_.begin(), extra_args_.end());
    std::vector<char *> argv;
    // argv borrows the strings' own buffers, so args must be complete before this loop and outlive
    // the posix_spawn call.
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Both streams append to one file, so they don't overwrite each other and the log of an
    // earlier run survives a restart.
    posix_spawn_file_actions_addopen(&actions, 1, log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int error = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // A failed spawn must not leave a pid that running() would take for a live child.
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start ") + PELLION_SERVICE_PATH + ": " + std::strerror(error));
    }
}

void ServiceFixture::start()
{
    if (running())
        throw std::runtime_error("the service is already running");
    spawn();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
        int status = 0;
        // Checked before each probe, so a service that dies early is reported at once with its log
        // instead of after the full 20 s. The call has reaped the child, so pid_ is cleared to
        // keep later signals from reaching an unrelated process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("pellion-service exited at start:\n" + log());
        }
        // Answered, not only connected: a listening socket takes connections
        // before the service's start-up (the host interfaces' aliases put
        // back, say) is done.
        RawSocket probe(socket_path_);
        // The probe is closed at the end of each round. A receive can itself wait up to five
        // seconds, so the last round may run past the deadline.
        if (probe.is_open() && probe.send(protocol::Hello{}) && probe.receive())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill();
    throw std::runtime_error("pellion-service did not answer within 20 s:\n" + log());
}

int ServiceFixture::run_until_exit(int timeout_ms)
{
    spawn();
    return wait_for_exit(timeout_ms);
}

// Polls every 5 ms without blocking, so the timeout can be enforced. An exit with code 3 returns
// 3; death by a signal, a child already reaped elsewhere, or a timeout returns -1. pid_ is -1
// afterwards in each case.
int ServiceFixture::wait_for_exit(int timeout_ms)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno == ECHILD)) {
            const bool exited = done == pid_ && WIFEXITED(status);
            pid_ = -1;
            return exited ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ServiceFixture::stop()
{
    // A paused service would keep SIGTERM pending, so SIGCONT is sent too. It then has ten seconds
    // to exit before it is killed.
    if (!running())
        return -1;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    return wait_for_exit(10000);
}

void ServiceFixture::kill()
{
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    // SIGKILL works on a stopped process as well, so this wait needs no resume first; it also
    // removes the zombie.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

void ServiceFixture::pause()
{
    if (running())
        ::kill(pid_, SIGSTOP);
}

void ServiceFixture::resume()
{
    if (running())
        ::kill(pid_, SIGCONT);
}

void ServiceFixture::restart()
{
    // The result is ignored, so this also starts a service that was not running.
    stop();
    start();
}

std::string ServiceFixture::log() const
{
    return read_file(log_path_);
}
