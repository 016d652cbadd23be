#include "service_endpoint.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "protocol/socket_path.h"
#include "ssh_command.h"

namespace {

// A folder of ours alone: made 0700 if missing, refused if it is a link,
// someone else's, or open to others (a control socket there is a logged-in
// connection to the bench).
bool private_folder(const std::string &path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR/pellion/ssh, else /tmp/pellion-<uid>/ssh; empty (no
// sharing) when neither can be made private or is fit for ssh.
std::string control_folder()
{
    std::vector<std::string> bases;
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        bases.push_back(std::string(runtime) + "/pellion");
    bases.push_back("/tmp/pellion-" + std::to_string(::getuid()));
    for (const std::string &base : bases) {
        const std::string folder = base + "/ssh";
        if (usable_control_folder(folder) && private_folder(base) && private_folder(folder))
            return folder;
    }
    return {};
}

} // namespace

ServiceEndpoint service_endpoint_from_environment()
{
    ServiceEndpoint endpoint;
    const char *host = std::getenv("PELLION_HOST");
    if (!host || !*host) {
        endpoint.socket_path = protocol::client_socket_path(
            std::getenv("PELLION_SERVICE_SOCKET"), std::getenv("XDG_RUNTIME_DIR"), ::getuid(),
            [](const std::string &path) {
                struct stat info {};
                return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
            });
        return endpoint;
    }

    std::string error;
    endpoint.remote = protocol::resolve_service_host(
        host, protocol::bench_aliases_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
        [](const std::string &path) -> std::optional<std::string> {
            std::ifstream file(path);
            if (!file)
                return std::nullopt;
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        },
        error);
    if (!endpoint.remote) {
        endpoint.host_error = "PELLION_HOST: " + error;
        return endpoint;
    }
    endpoint.ssh_command =
        ssh_command_line(ssh_command_words(std::getenv("PELLION_SSH")), control_folder(), *endpoint.remote);
    return endpoint;
}
