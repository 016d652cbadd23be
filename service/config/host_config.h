// The [host] table: which of the host's own interfaces are served, and groups
// of virtual ones:
//   [host]
//   interfaces = ["t1-*", "eth1", "can0"]
//   [[host.group]]
//   name = "Bench switch"
//   interfaces = ["sw-*"]
#pragma once

#include <toml++/toml.h>

#include "devices/host/host_selection.h"

// Reads the [host] table; throws TomlError naming the problem.
HostSelection read_host_table(const toml::node &host);
