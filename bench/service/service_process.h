// A pellion-service child process on a private socket, serving a given config,
// for the benchmarks. Stopped with SIGTERM when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

class ServiceProcess {
public:
    // Writes `config_text` into `folder` and starts `binary` on a socket there;
    // throws when the service does not answer within a few seconds.
    ServiceProcess(const std::filesystem::path &binary, const std::filesystem::path &folder,
                   const std::string &config_text);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    const std::filesystem::path &socket_path() const { return socket_path_; }
    pid_t pid() const { return pid_; }

private:
    std::filesystem::path socket_path_;
    pid_t pid_ = -1;
};
