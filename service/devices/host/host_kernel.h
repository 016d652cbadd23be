// The kernel as the host backend talks to it: rtnetlink for interfaces and
// their aliases, ethtool netlink for link modes and link state, the ethtool
// ioctl for driver information and port identification, and a socket that
// hears link notifications. A read answers 0 or an errno; a write answers the
// kernel's acknowledgement, its errno with its own explanation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/host/driver_info.h"
#include "devices/host/ethtool_messages.h"
#include "devices/host/linkstate_messages.h"
#include "devices/host/plca_messages.h"
#include "devices/host/netlink_socket.h"
#include "devices/host/rtnl_link_messages.h"

class HostKernel {
public:
    // Opens the sockets and looks up the ethtool family; 0 or an errno, with
    // `what` naming the step that failed.
    int open(std::string &what);

    int dump_links(std::vector<HostLink> &links);
    int link(uint32_t index, HostLink &link);
    NetlinkAck set_alias(uint32_t index, const std::string &alias);

    int link_modes(uint32_t index, LinkModesInfo &info);
    // Whether the kernel detects a link; down when the interface cannot say.
    int link_detected(uint32_t index, bool &up);
    // Link state with SQI, the extended state and the link-down count.
    int link_diagnostics(uint32_t index, LinkStateInfo &info);
    // A 10BASE-T1S PHY's PLCA settings and status (Linux 6.3 and later).
    int plca(uint32_t index, PlcaConfigInfo &config, bool &up);
    // The ethtool family's command numbers, as the kernel listed them at open.
    const std::vector<uint32_t> &ethtool_commands() const { return ethtool_commands_; }
    NetlinkAck set_link_modes(uint32_t index, const LinkModesRequest &request);
    // A CAN controller's timing (the interface must be down) and its IFF_UP.
    NetlinkAck set_can_settings(uint32_t index, const CanSettings &settings, bool fd_capable);
    // The timing exactly as read before (the interface must be down).
    NetlinkAck set_whole_can_timing(uint32_t index, const WholeCanTiming &whole, bool fd_capable);
    NetlinkAck set_link_up(uint32_t index, bool up);
    // Restarts a bus-off CAN controller now.
    NetlinkAck restart_can(uint32_t index);

    int driver_info(const std::string &ifname, DriverInfo &info);
    // Blinks the port for `seconds`; blocks that long (run it off the loop).
    static int identify_port(const std::string &ifname, uint32_t seconds);

    // The link notifications that came since the last call, each interface as
    // the kernel reports it now (a deleted one: `gone`, its index only).
    // `lost`: some were dropped because too many came, so anything may have
    // changed.
    struct LinkNotice {
        HostLink link;
        bool gone = false;
    };
    void link_notices(std::vector<LinkNotice> &notices, bool &lost);
    // Readable when link notifications wait; -1 before open().
    int notification_fd() const { return monitor_.fd(); }

private:
    // The one reply a request gets; EPROTO when none came.
    int single_reply(NetlinkSocket &socket, NetlinkMessage request, NetlinkMessage &reply);

    NetlinkSocket route_;
    NetlinkSocket generic_;
    NetlinkSocket monitor_;
    uint16_t ethtool_family_ = 0;  // 0: the kernel has no ethtool netlink
    std::vector<uint32_t> ethtool_commands_;
};
