/*
 * Takes the candidate paths for this user and environment and looks each one up in the file
 * system, keeping their order.
 */
#include "service_sockets.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "protocol/socket_path.h"

std::vector<SocketLook> service_sockets_looked_at()
{
    std::vector<SocketLook> looks;
    for (const std::string &path : protocol::client_socket_candidates(
             std::getenv("PELLION_SERVICE_SOCKET"), std::getenv("XDG_RUNTIME_DIR"), ::getuid())) {
        struct stat info {};
        // A failed stat and a path that is not a socket both count as no socket there.
        looks.push_back({path, ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)});
    }
    return looks;
}
