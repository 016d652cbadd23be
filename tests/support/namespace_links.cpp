#include "namespace_links.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

#include <libmnl/libmnl.h>
#include <linux/ethtool.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <linux/sockios.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <linux/veth.h>

#include "devices/host/netlink_socket.h"
#include "test_files.h"

namespace namespace_links {

namespace {

void send(NetlinkMessage message, const std::string &what)
{
    NetlinkSocket socket;
    if (const int error = socket.open(NETLINK_ROUTE))
        throw std::runtime_error("netlink socket: " + std::string(std::strerror(error)));
    std::vector<NetlinkMessage> replies;
    if (const int error = socket.request(std::move(message), replies).error)
        throw std::runtime_error(what + ": " + std::strerror(error));
}

// header and info point into the buffer of bytes, so it must not be resized while attributes are
// still being added, and a copy of a Message would still point into the first one's buffer. The
// 1024 bytes have to hold the headers and all attributes.
struct Message {
    NetlinkMessage bytes = NetlinkMessage(1024, 0);
    nlmsghdr *header = nullptr;
    ifinfomsg *info = nullptr;

    Message(uint16_t type, uint16_t flags)
    {
        header = mnl_nlmsg_put_header(bytes.data());
        header->nlmsg_type = type;
        header->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | flags;
        info = static_cast<ifinfomsg *>(mnl_nlmsg_put_extra_header(header, sizeof(ifinfomsg)));
    }
    NetlinkMessage done()
    {
        // nlmsg_len has grown with each attribute put, so this drops the unused rest of the
        // buffer.
        bytes.resize(header->nlmsg_len);
        return bytes;
    }
};

}  // namespace

std::string enter()
{
    // A static initialiser runs once, so later calls return the first result, a failure included.
    // unshare moves the calling thread only; threads started afterwards inherit the namespace, so
    // this belongs before any are created.
    static const std::string why = [] {
        if (::unshare(CLONE_NEWNET) != 0)
            return std::string("cannot make a private network namespace (unshare: ") + std::strerror(errno) +
                   "); run as root or with CAP_SYS_ADMIN";
        return std::string();
    }();
    return why;
}

void create_veth(const std::string &name, const std::string &peer, uint32_t index)
{
    // NLM_F_EXCL makes a name that already exists an error instead of a change to that interface.
    Message message(RTM_NEWLINK, NLM_F_CREATE | NLM_F_EXCL);
    message.info->ifi_index = static_cast<int>(index);
    mnl_attr_put_strz(message.header, IFLA_IFNAME, name.c_str());
    nlattr *info = mnl_attr_nest_start(message.header, IFLA_LINKINFO);
    mnl_attr_put_strz(message.header, IFLA_INFO_KIND, "veth");
    nlattr *data = mnl_attr_nest_start(message.header, IFLA_INFO_DATA);
    nlattr *peer_nest = mnl_attr_nest_start(message.header, VETH_INFO_PEER);
    // The peer's own link header, then its attributes.
    mnl_nlmsg_put_extra_header(message.header, sizeof(ifinfomsg));
    mnl_attr_put_strz(message.header, IFLA_IFNAME, peer.c_str());
    // Nests close from the inside out, because each end call sets its length from the current end
    // of the message.
    mnl_attr_nest_end(message.header, peer_nest);
    mnl_attr_nest_end(message.header, data);
    mnl_attr_nest_end(message.header, info);
    send(message.done(), "create veth " + name);
}

void create_tap(const std::string &name)
{
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("/dev/net/tun: " + std::string(std::strerror(errno)));
    ifreq request{};
    request.ifr_flags = IFF_TAP | IFF_NO_PI;
    // At most 15 characters are copied; the zeroed request supplies the closing NUL.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    // Without TUNSETPERSIST the tap would vanish when fd is closed below.
    const bool made = ::ioctl(fd, TUNSETIFF, &request) == 0 && ::ioctl(fd, TUNSETPERSIST, 1) == 0;
    // Saved first, as close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!made)
        throw std::runtime_error("create tap " + name + ": " + std::strerror(error));
}

void set_link_settings(const std::string &name, const LinkSettings &settings)
{
    // The kernel's masks follow the record: a number of 32-bit words it
    // names when asked with none, for supported, advertised and partner's.
    alignas(ethtool_link_settings) uint8_t bytes[sizeof(ethtool_link_settings) + 3 * 127 * 4] = {};
    auto *base = reinterpret_cast<ethtool_link_settings *>(bytes);
    auto *masks = reinterpret_cast<uint32_t *>(bytes + sizeof(ethtool_link_settings));
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    request.ifr_data = reinterpret_cast<char *>(bytes);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    base->cmd = ETHTOOL_GLINKSETTINGS;
    int words = 0;
    // The first call passes a word count of zero, and the kernel answers with the count it wants
    // as a negative number: -3 gives words = 3. The second call repeats the request with that
    // count and fills in the record. The count is an int8_t, hence room for 127 words in each of
    // three masks.
    if (::ioctl(fd, SIOCETHTOOL, &request) == 0 && base->link_mode_masks_nwords < 0) {
        words = -base->link_mode_masks_nwords;
        base->cmd = ETHTOOL_GLINKSETTINGS;
        base->link_mode_masks_nwords = static_cast<int8_t>(words);
        if (::ioctl(fd, SIOCETHTOOL, &request) != 0)
            words = 0;
    }
    if (words == 0) {
        const int error = errno;
        ::close(fd);
        throw std::runtime_error("read link settings of " + name + ": " + std::strerror(error));
    }
    std::memset(masks, 0, 3 * 127 * 4);
    for (unsigned bit : settings.supported)
        masks[bit / 32] |= 1u << (bit % 32);
    // The advertised mask starts right after the supported one. With words = 3, bit 35 sets bit 3
    // of masks[4]. An index must stay below words * 32 to land in its own mask.
    for (unsigned bit : settings.advertising)
        masks[words + bit / 32] |= 1u << (bit % 32);
    base->cmd = ETHTOOL_SLINKSETTINGS;
    base->autoneg = settings.autoneg ? AUTONEG_ENABLE : AUTONEG_DISABLE;
    base->speed = settings.speed;
    base->duplex = settings.duplex;
    const bool set = ::ioctl(fd, SIOCETHTOOL, &request) == 0;
    const int error = errno;
    ::close(fd);
    if (!set)
        throw std::runtime_error("set link settings of " + name + ": " + std::strerror(error));
}

void set_up(const std::string &name, bool up)
{
    Message message(RTM_NEWLINK, 0);
    // ifi_change limits the request to the up flag, leaving the other flags alone. The index stays
    // 0, so the kernel finds the interface by name.
    message.info->ifi_change = IFF_UP;
    message.info->ifi_flags = up ? IFF_UP : 0;
    mnl_attr_put_strz(message.header, IFLA_IFNAME, name.c_str());
    send(message.done(), "set " + name + (up ? " up" : " down"));
}

void remove(const std::string &name)
{
    Message message(RTM_DELLINK, 0);
    mnl_attr_put_strz(message.header, IFLA_IFNAME, name.c_str());
    send(message.done(), "delete " + name);
}

std::string ip_link_json(const std::string &name)
{
    return command_output("ip -j link show dev " + name);
}

}  // namespace namespace_links
