/*
 * Builds socket paths from the environment values and uid passed in. A client's choice goes
 * through the ordered candidate list, whose first entry is the default path, and asks is_socket
 * about each in turn.
 */
#include "protocol/socket_path.h"

namespace protocol {

std::string default_socket_path(const char *pellion_service_socket, const char *xdg_runtime_dir, unsigned uid)
{
    // The null test must come before the dereference; an empty value counts as unset.
    if (pellion_service_socket && *pellion_service_socket)
        return pellion_service_socket;
    if (xdg_runtime_dir && *xdg_runtime_dir)
        return std::string(xdg_runtime_dir) + "/pellion/service.sock";
    return "/tmp/pellion-" + std::to_string(uid) + "/service.sock";
}

std::vector<std::string> client_socket_candidates(const char *pellion_service_socket, const char *xdg_runtime_dir,
                                                  unsigned uid)
{
    const std::string own = default_socket_path(pellion_service_socket, xdg_runtime_dir, uid);
    // Must stay the same test as in default_socket_path, or an explicitly set path would gain the
    // system socket as a fallback.
    if (pellion_service_socket && *pellion_service_socket)
        return {own};
    return {own, kSystemSocketPath};
}

std::string client_socket_path(const char *pellion_service_socket, const char *xdg_runtime_dir, unsigned uid,
                               const std::function<bool(const std::string &)> &is_socket)
{
    const std::vector<std::string> candidates = client_socket_candidates(pellion_service_socket, xdg_runtime_dir, uid);
    for (const std::string &candidate : candidates) {
        if (is_socket(candidate))
            return candidate;
    }
    // Both branches that build the list put at least one entry in it, so front() is valid.
    return candidates.front();
}

} // namespace protocol
