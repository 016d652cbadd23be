#include "devices/host/privileges.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/nsfs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool holds_net_admin()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_NET_ADMIN / 32].effective >> (CAP_NET_ADMIN % 32)) & 1u;
}

// Whether the user namespace that owns this network namespace is our own;
// true when the kernel cannot say (no namespaces: there is only one).
bool owns_network_namespace()
{
    const int net = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (net < 0)
        return true;
    const int owner = ::ioctl(net, NS_GET_USERNS);
    const int error = errno;
    ::close(net);
    if (owner < 0)
        return error != EPERM;  // EPERM: the owner lies above our own user namespace
    struct stat owner_stat{};
    struct stat own_stat{};
    const bool same = ::fstat(owner, &owner_stat) == 0 && ::stat("/proc/self/ns/user", &own_stat) == 0 &&
                      owner_stat.st_dev == own_stat.st_dev && owner_stat.st_ino == own_stat.st_ino;
    ::close(owner);
    return same;
}

}  // namespace

std::string network_administration_refusal()
{
    if (!holds_net_admin())
        return "no CAP_NET_ADMIN";
    if (!owns_network_namespace())
        return "CAP_NET_ADMIN held only in a user namespace that does not own the network namespace";
    return {};
}
