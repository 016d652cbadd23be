#include "devices/host/host_kernel.h"

#include <cerrno>
#include <cstring>
#include <linux/ethtool.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "devices/host/ethtool_request.h"

namespace {

// The ethtool ioctl on interface `ifname`; `command` points at the command's record.
int ethtool_ioctl(const std::string &ifname, void *command)
{
    // The name and its terminating zero must fit in IFNAMSIZ (16) bytes, so 15 characters is the
    // longest. No interface can have a longer name, hence ENODEV, and the check also bounds the
    // copy below.
    if (ifname.size() >= IFNAMSIZ)
        return ENODEV;
    // Any socket carries device ioctls; a Unix one needs no network family.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    // Zeroed first because the copy below leaves out the terminating zero.
    ifreq request{};
    std::memcpy(request.ifr_name, ifname.c_str(), ifname.size());
    // The kernel reads the command from this record and writes its answer into the same memory.
    request.ifr_data = static_cast<char *>(command);
    const int result = ::ioctl(fd, SIOCETHTOOL, &request);
    // Saved before close(), which may overwrite errno.
    const int error = result < 0 ? errno : 0;
    ::close(fd);
    return error;
}

}  // namespace

int HostKernel::open(std::string &what)
{
    if (const int error = route_.open(NETLINK_ROUTE)) {
        what = "rtnetlink socket";
        return error;
    }
    if (const int error = monitor_.open(NETLINK_ROUTE, RTMGRP_LINK)) {
        what = "link notification socket";
        return error;
    }
    if (const int error = generic_.open(NETLINK_GENERIC)) {
        what = "generic netlink socket";
        return error;
    }
    NetlinkMessage reply;
    // Without the ethtool family, link modes are simply unsupported.
    if (single_reply(generic_, build_family_request("ethtool"), reply) == 0) {
        ethtool_family_ = parse_family_id(reply).value_or(0);
        ethtool_commands_ = parse_family_commands(reply).value_or(std::vector<uint32_t>{});
    }
    return 0;
}

int HostKernel::single_reply(NetlinkSocket &socket, NetlinkMessage request, NetlinkMessage &reply)
{
    std::vector<NetlinkMessage> replies;
    if (const int error = socket.request(std::move(request), replies).error)
        return error;
    if (replies.empty())
        return EPROTO;
    reply = std::move(replies.front());
    return 0;
}

int HostKernel::dump_links(std::vector<HostLink> &links)
{
    links.clear();
    std::vector<NetlinkMessage> replies;
    if (const int error = route_.request(build_link_dump_request(), replies).error)
        return error;
    for (const NetlinkMessage &reply : replies)
        if (auto link = parse_link_message(reply))
            links.push_back(std::move(*link));
    return 0;
}

// `link` is written only on success; a reply that does not parse gives EPROTO.
int HostKernel::link(uint32_t index, HostLink &link)
{
    NetlinkMessage reply;
    if (const int error = single_reply(route_, build_link_get_request(index), reply))
        return error;
    const auto parsed = parse_link_message(reply);
    if (!parsed)
        return EPROTO;
    link = *parsed;
    return 0;
}

NetlinkAck HostKernel::set_alias(uint32_t index, const std::string &alias)
{
    std::vector<NetlinkMessage> replies;
    return route_.request(build_set_alias_request(index, alias), replies);
}

int HostKernel::link_modes(uint32_t index, LinkModesInfo &info)
{
    if (!ethtool_family_)
        return EOPNOTSUPP;
    NetlinkMessage reply;
    if (const int error = single_reply(generic_, build_linkmodes_get(ethtool_family_, index), reply))
        return error;
    const auto parsed = parse_linkmodes(reply);
    if (!parsed)
        return EPROTO;
    info = *parsed;
    return 0;
}

int HostKernel::link_detected(uint32_t index, bool &up)
{
    if (!ethtool_family_)
        return EOPNOTSUPP;
    NetlinkMessage reply;
    if (const int error = single_reply(generic_, build_linkstate_get(ethtool_family_, index), reply))
        return error;
    // A reply without a readable state counts as down and still answers 0, unlike link_modes(),
    // which answers EPROTO.
    up = parse_linkstate(reply).value_or(false);
    return 0;
}

int HostKernel::link_diagnostics(uint32_t index, LinkStateInfo &info)
{
    if (!ethtool_family_)
        return EOPNOTSUPP;
    NetlinkMessage reply;
    int error = single_reply(generic_, build_linkstate_diagnostics_get(ethtool_family_, index), reply);
    // A kernel whose link state has no statistics refuses the flag (EINVAL on
    // 6.1): asked again without it, it still gives SQI and the extended state.
    if (error == EINVAL || error == EOPNOTSUPP)
        error = single_reply(generic_, build_linkstate_get(ethtool_family_, index), reply);
    if (error)
        return error;
    const std::optional<LinkStateInfo> parsed = parse_linkstate_info(reply);
    if (!parsed)
        return EPROTO;
    info = *parsed;
    return 0;
}

int HostKernel::plca(uint32_t index, PlcaConfigInfo &config, bool &up)
{
    if (!ethtool_family_)
        return EOPNOTSUPP;
    NetlinkMessage reply;
    if (const int error = single_reply(generic_, build_plca_get_cfg(ethtool_family_, index), reply))
        return error;
    const std::optional<PlcaConfigInfo> parsed = parse_plca_config(reply);
    if (!parsed)
        return EPROTO;
    if (const int error = single_reply(generic_, build_plca_get_status(ethtool_family_, index), reply))
        return error;
    config = *parsed;
    up = parse_plca_status(reply).value_or(false);
    return 0;
}

NetlinkAck HostKernel::set_link_modes(uint32_t index, const LinkModesRequest &request)
{
    if (!ethtool_family_)
        return {EOPNOTSUPP, {}};
    std::vector<NetlinkMessage> replies;
    return generic_.request(build_linkmodes_set(ethtool_family_, index, request), replies);
}

NetlinkAck HostKernel::set_can_settings(uint32_t index, const CanSettings &settings, bool fd_capable)
{
    std::vector<NetlinkMessage> replies;
    return route_.request(build_can_settings_request(index, settings, fd_capable), replies);
}

NetlinkAck HostKernel::set_whole_can_timing(uint32_t index, const WholeCanTiming &whole, bool fd_capable)
{
    std::vector<NetlinkMessage> replies;
    return route_.request(build_whole_can_timing_request(index, whole, fd_capable), replies);
}

NetlinkAck HostKernel::restart_can(uint32_t index)
{
    std::vector<NetlinkMessage> replies;
    return route_.request(build_can_restart_request(index), replies);
}

NetlinkAck HostKernel::set_link_up(uint32_t index, bool up)
{
    std::vector<NetlinkMessage> replies;
    return route_.request(build_link_up_request(index, up), replies);
}

int HostKernel::driver_info(const std::string &ifname, DriverInfo &info)
{
    ethtool_drvinfo record{};
    record.cmd = ETHTOOL_GDRVINFO;
    if (const int error = ethtool_ioctl(ifname, &record))
        return error;
    // The parser gets a view of the raw record, which lives on this stack frame.
    info = parse_driver_info({reinterpret_cast<const uint8_t *>(&record), sizeof record});
    return 0;
}

int HostKernel::identify_port(const std::string &ifname, uint32_t seconds)
{
    ethtool_value command{};
    command.cmd = ETHTOOL_PHYS_ID;
    command.data = seconds;
    return ethtool_ioctl(ifname, &command);
}

void HostKernel::link_notices(std::vector<LinkNotice> &notices, bool &lost)
{
    notices.clear();
    std::vector<NetlinkMessage> messages;
    lost = monitor_.drain(messages);
    for (const NetlinkMessage &message : messages) {
        if (const auto removed = parse_link_removal(message)) {
            LinkNotice notice;
            notice.link.index = *removed;
            notice.gone = true;
            notices.push_back(std::move(notice));
        } else if (auto link = parse_link_message(message)) {
            notices.push_back({std::move(*link), false});
        }
    }
}
