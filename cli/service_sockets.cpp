#include "service_sockets.h"

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tidewell/client_api.h"

namespace {

std::string group_name(gid_t gid)
{
    const group *entry = ::getgrgid(gid);
    return entry ? entry->gr_name : std::to_string(gid);
}

// The groups this process is in, by name, as `id -nG` lists them.
std::string own_groups()
{
    std::vector<gid_t> ids(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)) + 1);
    const int count = ::getgroups(static_cast<int>(ids.size()) - 1, ids.data());
    ids.resize(static_cast<size_t>(std::max(count, 0)));
    ids.insert(ids.begin(), ::getegid());
    std::string names;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) !=
            ids.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        names += (names.empty() ? "" : " ") + group_name(ids[i]);
    }
    return names;
}

// The group that alone may reach `path` when this user cannot (its folder
// cannot be entered, or the socket cannot be written); empty otherwise.
std::string closed_to_group(const std::string &path, const struct stat *socket_info)
{
    if (socket_info) {
        if (::access(path.c_str(), W_OK) == 0 || errno != EACCES || !(socket_info->st_mode & S_IWGRP))
            return {};
        return group_name(socket_info->st_gid);
    }
    if (errno != EACCES)
        return {};
    struct stat folder {};
    const std::string parent = path.substr(0, path.rfind('/'));
    if (parent.empty() || ::stat(parent.c_str(), &folder) != 0 || !(folder.st_mode & S_IXGRP))
        return {};
    return group_name(folder.st_gid);
}

} // namespace

std::vector<SocketLook> service_sockets_looked_at()
{
    std::vector<SocketLook> looks;
    char path[4097];  // PATH_MAX and its NUL
    for (uint16_t index = 0; tw_get_service_socket(index, path, sizeof path) == TW_STATUS_SUCCESS; ++index) {
        struct stat info {};
        const bool there = ::stat(path, &info) == 0 && S_ISSOCK(info.st_mode);
        SocketLook look{path, there, closed_to_group(path, there ? &info : nullptr), {}};
        if (!look.closed_to_group.empty())
            look.your_groups = own_groups();
        looks.push_back(std::move(look));
    }
    return looks;
}
