// Interfaces of a private network namespace, made and changed through
// rtnetlink as a test needs them. enter() moves the whole test process into a
// fresh namespace once, so nothing here ever touches the host's interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace namespace_links {

// Moves this process into a new network namespace (once); empty on success,
// else why it is not possible (the tests then skip with that reason).
std::string enter();

// Creates a veth pair; both ends start down. `index`: the first end's
// interface index (0: the kernel picks one).
void create_veth(const std::string &name, const std::string &peer, uint32_t index = 0);

// Creates a persistent tap interface, down. A tap keeps whatever link
// settings it is given (set_link_settings), so it stands in for a PHY.
void create_tap(const std::string &name);

// Link settings as the ethtool ioctl sets them: the modes the port supports
// and advertises (link-mode bit indices), auto-negotiation, speed, duplex.
struct LinkSettings {
    std::vector<unsigned> supported;
    std::vector<unsigned> advertising;
    bool autoneg = false;
    uint32_t speed = 0;
    uint8_t duplex = 0;
};
void set_link_settings(const std::string &name, const LinkSettings &settings);
void set_up(const std::string &name, bool up);
void remove(const std::string &name);

// What `ip -j link show dev NAME` prints.
std::string ip_link_json(const std::string &name);

}  // namespace namespace_links
