// Interfaces of a private network namespace, made and changed through
// rtnetlink as a test needs them. enter() moves the whole test process into a
// fresh namespace once, so nothing here ever touches the host's interfaces.
#pragma once

#include <string>

namespace namespace_links {

// Moves this process into a new network namespace (once); empty on success,
// else why it is not possible (the tests then skip with that reason).
std::string enter();

// Creates a veth pair; both ends start down.
void create_veth(const std::string &name, const std::string &peer);
void set_up(const std::string &name, bool up);
void remove(const std::string &name);

// What `ip -j link show dev NAME` prints.
std::string ip_link_json(const std::string &name);

}  // namespace namespace_links
