// Kernel values that Debian 12's UAPI headers (Linux 6.1) do not have yet.
// Each carries the kernel's own value; everything else comes from <linux/...>.
// This is the one place to drop a line once the headers catch up (the
// ethtool diagnostics and PLCA values are in kernel_constants_ethtool.h).
#pragma once

#include <cstdint>

namespace kernel {

// enum ethtool_link_mode_bit_indices, 10BASE-T1S (Linux 6.3).
constexpr unsigned kLinkMode10baseT1SFull = 99;
constexpr unsigned kLinkMode10baseT1SHalf = 100;
constexpr unsigned kLinkMode10baseT1SP2mpHalf = 101;

// can_ctrlmode flag of a CAN XL controller.
constexpr uint32_t kCanCtrlModeXl = 0x1000;

// Smallest MTU of a CAN XL interface (CANXL_MIN_MTU, Linux 6.2).
constexpr uint32_t kCanXlMinMtu = 76;

}  // namespace kernel
