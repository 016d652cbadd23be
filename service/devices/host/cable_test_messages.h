// The PHY's cable test: CABLE_TEST_ACT starts it, and the kernel answers on
// the ethtool monitor group with CABLE_TEST_NTF, once when it starts and once
// with the results (per pair a result code, and a fault's distance where the
// PHY measures one). Bytes in, records out.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "devices/host/netlink_attributes.h"
#include "tidewell/phy_diagnostics.h"

// The request; the kernel acknowledges it, the results come as notifications.
// Empty when it does not fit.
NetlinkMessage build_cable_test_act(uint16_t family, uint32_t ifindex);

enum class CableTestPhase { unknown, started, completed };

// One CABLE_TEST_NTF: which interface, how far the test is, and when
// completed its pairs in pair order, each once (a pair named twice keeps its
// first result and its first length; a length for a pair without a result
// gives that pair the result unknown). Pairs past D are left out.
struct CableTestNotice {
    uint32_t ifindex = 0;
    CableTestPhase phase = CableTestPhase::unknown;
    std::vector<CablePairResult> pairs;
    bool operator==(const CableTestNotice &) const = default;
};

// A CABLE_TEST_NTF with its header's interface index; none for anything else.
std::optional<CableTestNotice> parse_cable_test_notice(const NetlinkMessage &message);

// The kernel's result code (ETHTOOL_A_CABLE_RESULT_CODE_*) as a result: noise,
// "resolution not possible", "unspecified" and codes without a name are unknown.
CableTestResult cable_test_result_of_code(uint8_t code);
