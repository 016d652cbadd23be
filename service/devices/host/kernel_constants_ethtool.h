// ethtool netlink values for link diagnostics, cable tests and PLCA that
// Debian 12's UAPI headers (Linux 6.1) do not have yet, each with the
// kernel's own value (include/uapi/linux/ethtool_netlink.h of Linux 6.12).
// Drop a line once the headers catch up; kernel_constants.h holds the rest.
#pragma once

#include <cstdint>

namespace kernel {

// LINKSTATE: the link-down count, sent when the request asks for
// statistics (Linux 6.2).
constexpr uint16_t kLinkStateExtDownCount = 7;  // ETHTOOL_A_LINKSTATE_EXT_DOWN_CNT, u32
constexpr uint16_t kLinkStateMax = 7;

// Cable test result codes past cross-short (Linux 6.9 and later).
constexpr uint8_t kCableResultImpedanceMismatch = 5;   // ETHTOOL_A_CABLE_RESULT_CODE_IMPEDANCE_MISMATCH
constexpr uint8_t kCableResultNoise = 6;               // ETHTOOL_A_CABLE_RESULT_CODE_NOISE
constexpr uint8_t kCableResultResolutionNotPossible = 7;  // ..._RESOLUTION_NOT_POSSIBLE
// Newer kernels add the source of a result and a length (u32, attribute 3 of each nest).
constexpr uint16_t kCableResultMax = 3;
constexpr uint16_t kCableFaultLengthMax = 3;

// PLCA (Linux 6.3): the commands, to the kernel and from it...
constexpr uint8_t kMsgPlcaGetCfg = 39;      // ETHTOOL_MSG_PLCA_GET_CFG
constexpr uint8_t kMsgPlcaSetCfg = 40;      // ETHTOOL_MSG_PLCA_SET_CFG
constexpr uint8_t kMsgPlcaGetStatus = 41;   // ETHTOOL_MSG_PLCA_GET_STATUS
constexpr uint8_t kMsgPlcaGetCfgReply = 39;     // ETHTOOL_MSG_PLCA_GET_CFG_REPLY
constexpr uint8_t kMsgPlcaGetStatusReply = 40;  // ETHTOOL_MSG_PLCA_GET_STATUS_REPLY
constexpr uint8_t kMsgPlcaNtf = 41;             // ETHTOOL_MSG_PLCA_NTF, after a change
// ...and the attributes (ETHTOOL_A_PLCA_*), for configuration and status alike.
constexpr uint16_t kPlcaHeader = 1;      // nest, ETHTOOL_A_HEADER_*
constexpr uint16_t kPlcaVersion = 2;     // u16
constexpr uint16_t kPlcaEnabled = 3;     // u8
constexpr uint16_t kPlcaStatus = 4;      // u8
constexpr uint16_t kPlcaNodeCount = 5;   // u32
constexpr uint16_t kPlcaNodeId = 6;      // u32
constexpr uint16_t kPlcaToTimer = 7;     // u32
constexpr uint16_t kPlcaBurstCount = 8;  // u32
constexpr uint16_t kPlcaBurstTimer = 9;  // u32
constexpr uint16_t kPlcaMax = 9;

}  // namespace kernel
