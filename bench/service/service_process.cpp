#include "service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "raw_socket.h"

namespace {

bool accepts_connections(const std::filesystem::path &socket_path)
{
    return RawSocket(socket_path.string()).is_open();
}

}  // namespace

ServiceProcess::ServiceProcess(const std::filesystem::path &binary, const std::filesystem::path &folder,
                               const std::string &config_text)
    : socket_path_(folder / "service.sock")
{
    std::filesystem::create_directories(folder);
    const std::filesystem::path config = folder / "config.toml";
    const std::filesystem::path state = folder / "state.toml";
    const std::filesystem::path log = folder / "service.log";
    // The temporary stream closes at the end of this statement, so the config is fully written
    // before the child starts.
    std::ofstream(config) << config_text;
    // State left in this folder by an earlier run would otherwise be handed to the new service.
    std::filesystem::remove(state);

    const std::string args[] = {binary.string(), "--socket", socket_path_.string(), "--config",
                                config.string(), "--state", state.string()};
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot fork the service");
    if (pid_ == 0) {
        // The service logs a line per connection: keep that out of the figures.
        const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log_fd >= 0)
            ::dup2(log_fd, STDERR_FILENO);
        // The extra element stays null, the terminator execv requires. If execv fails, _exit skips
        // the exit handlers inherited from the parent.
        char *argv[std::size(args) + 1] = {};
        for (size_t i = 0; i < std::size(args); ++i)
            argv[i] = const_cast<char *>(args[i].c_str());
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts_connections(socket_path_)) {
        int status = 0;
        // With WNOHANG this returns 0 while the child runs; its pid means it has ended, so an
        // early exit is reported at once instead of after the ten seconds.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the service exited at start; see " + log.string());
        }
        if (std::chrono::steady_clock::now() > give_up)
            throw std::runtime_error("the service did not answer; see " + log.string());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServiceProcess::~ServiceProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}
