#include "devices/host/cable_test_messages.h"

#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>

#include "devices/host/ethtool_request.h"
#include "devices/host/kernel_constants_ethtool.h"

namespace {

constexpr uint8_t kPairCount = ETHTOOL_A_CABLE_PAIR_D + 1;

}  // namespace

NetlinkMessage build_cable_test_act(uint16_t family, uint32_t ifindex)
{
    NetlinkBuilder message = genl_message(family, ETHTOOL_MSG_CABLE_TEST_ACT, NLM_F_REQUEST | NLM_F_ACK);
    put_ethtool_header(message, ETHTOOL_A_CABLE_TEST_HEADER, ifindex);
    return message.finish();
}

CableTestResult cable_test_result_of_code(uint8_t code)
{
    switch (code) {
    case ETHTOOL_A_CABLE_RESULT_CODE_OK:
        return CableTestResult::ok;
    case ETHTOOL_A_CABLE_RESULT_CODE_OPEN:
        return CableTestResult::open;
    case ETHTOOL_A_CABLE_RESULT_CODE_SAME_SHORT:
        return CableTestResult::short_in_pair;
    case ETHTOOL_A_CABLE_RESULT_CODE_CROSS_SHORT:
        return CableTestResult::cross_short;
    case kernel::kCableResultImpedanceMismatch:
        return CableTestResult::impedance_mismatch;
    default:
        return CableTestResult::unknown;
    }
}

std::optional<CableTestNotice> parse_cable_test_notice(const NetlinkMessage &message)
{
    const nlmsghdr *header = genl_message_of(message, ETHTOOL_MSG_CABLE_TEST_NTF);
    if (!header)
        return std::nullopt;
    const auto ifindex = ethtool_header_ifindex(header, ETHTOOL_A_CABLE_TEST_NTF_HEADER);
    if (!ifindex)
        return std::nullopt;
    const AttributeTable table(header, sizeof(genlmsghdr), ETHTOOL_A_CABLE_TEST_NTF_MAX);
    CableTestNotice notice;
    notice.ifindex = *ifindex;
    switch (table.u8(ETHTOOL_A_CABLE_TEST_NTF_STATUS).value_or(ETHTOOL_A_CABLE_TEST_NTF_STATUS_UNSPEC)) {
    case ETHTOOL_A_CABLE_TEST_NTF_STATUS_STARTED:
        notice.phase = CableTestPhase::started;
        break;
    case ETHTOOL_A_CABLE_TEST_NTF_STATUS_COMPLETED:
        notice.phase = CableTestPhase::completed;
        break;
    default:
        break;
    }

    // By pair number, so each pair is reported once and in order.
    std::optional<CablePairResult> pairs[kPairCount];
    const auto pair_entry = [&pairs](uint8_t pair) -> CablePairResult & {
        if (!pairs[pair])
            pairs[pair] = CablePairResult{pair, CableTestResult::unknown, std::nullopt};
        return *pairs[pair];
    };
    bool has_result[kPairCount] = {};
    for (const nlattr *entry : nested_list(table.get(ETHTOOL_A_CABLE_TEST_NTF_NEST))) {
        if (attribute_type(entry) == ETHTOOL_A_CABLE_NEST_RESULT) {
            const AttributeTable result(entry, kernel::kCableResultMax);
            const auto pair = result.u8(ETHTOOL_A_CABLE_RESULT_PAIR);
            const auto code = result.u8(ETHTOOL_A_CABLE_RESULT_CODE);
            if (!pair || !code || *pair >= kPairCount || has_result[*pair])
                continue;
            has_result[*pair] = true;
            pair_entry(*pair).result = cable_test_result_of_code(*code);
        } else if (attribute_type(entry) == ETHTOOL_A_CABLE_NEST_FAULT_LENGTH) {
            const AttributeTable length(entry, kernel::kCableFaultLengthMax);
            const auto pair = length.u8(ETHTOOL_A_CABLE_FAULT_LENGTH_PAIR);
            const auto cm = length.u32(ETHTOOL_A_CABLE_FAULT_LENGTH_CM);
            if (!pair || !cm || *pair >= kPairCount)
                continue;
            CablePairResult &entry_of_pair = pair_entry(*pair);
            if (!entry_of_pair.fault_length_cm)
                entry_of_pair.fault_length_cm = *cm;
        }
    }
    for (const auto &pair : pairs)
        if (pair)
            notice.pairs.push_back(*pair);
    return notice;
}
