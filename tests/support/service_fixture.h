// ServiceFixture: a real pellion-service for one test, on a temporary socket in
// a fresh temporary folder with its own state file.
//
//   ServiceFixture service;                  // the embedded demo set
//   ServiceFixture bench(R"([[device]] ...)"); // or TOML config text of the test's own
//   service.start();        // waits until it accepts connections; throws
//                           // std::runtime_error (with the service's log) if not
//   tw_client_init();       // PELLION_SERVICE_SOCKET now points at it
//   service.pause();        // SIGSTOP: a hung service; resume() sends SIGCONT
//   service.kill();         // SIGKILL: a dead service
//   service.restart();      // same socket, same state file
//   service.stop();         // SIGTERM and wait; returns the exit code
//   service.log();          // everything the service wrote to stderr so far
//
// Extra command-line arguments go to every start, e.g. {"--min-client-protocol", "2"}.
// The destructor stops the service, removes the folder and restores
// PELLION_SERVICE_SOCKET.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class ServiceFixture {
public:
    explicit ServiceFixture(std::string config_toml = {}, std::vector<std::string> extra_args = {});
    ServiceFixture(const ServiceFixture &) = delete;
    ServiceFixture &operator=(const ServiceFixture &) = delete;
    ~ServiceFixture();

    void start();
    // Starts the service and waits for it to exit by itself (for a start that
    // must fail); returns its exit code, or -1 if it was still running after
    // the timeout (then it is killed).
    int run_until_exit(int timeout_ms = 10000);
    // SIGTERM, then waits; the exit code, or -1 when it did not exit normally.
    int stop();
    void kill();
    void pause();
    void resume();
    void restart();

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string &folder() const { return folder_; }
    const std::string &socket_path() const { return socket_path_; }
    const std::string &state_path() const { return state_path_; }
    // The config file given to the service; empty for the demo set.
    const std::string &config_path() const { return config_path_; }
    std::string log() const;

private:
    void spawn();
    int wait_for_exit(int timeout_ms);

    std::string folder_;
    std::string socket_path_;
    std::string state_path_;
    std::string config_path_;
    std::string log_path_;
    std::vector<std::string> extra_args_;
    std::optional<std::string> previous_socket_env_;
    pid_t pid_ = -1;
};
