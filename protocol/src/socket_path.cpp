#include "protocol/socket_path.h"

namespace protocol {

std::string default_socket_path(const char *pellion_service_socket, const char *xdg_runtime_dir, unsigned uid)
{
    if (pellion_service_socket && *pellion_service_socket)
        return pellion_service_socket;
    if (xdg_runtime_dir && *xdg_runtime_dir)
        return std::string(xdg_runtime_dir) + "/pellion/service.sock";
    return "/tmp/pellion-" + std::to_string(uid) + "/service.sock";
}

std::string client_socket_path(const char *pellion_service_socket, const char *xdg_runtime_dir, unsigned uid,
                               const std::function<bool(const std::string &)> &is_socket)
{
    const std::string own = default_socket_path(pellion_service_socket, xdg_runtime_dir, uid);
    if ((pellion_service_socket && *pellion_service_socket) || is_socket(own))
        return own;
    return is_socket(kSystemSocketPath) ? kSystemSocketPath : own;
}

} // namespace protocol
