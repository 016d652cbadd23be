#include "devices/host/plca_messages.h"

#include <algorithm>
#include <cerrno>

#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>

#include "devices/host/ethtool_request.h"
#include "devices/host/kernel_constants_ethtool.h"

namespace {

NetlinkMessage plca_request(uint16_t family, uint8_t command, uint32_t ifindex, const PlcaChange *change)
{
    NetlinkBuilder message = genl_message(family, command, NLM_F_REQUEST | (change ? NLM_F_ACK : 0));
    put_ethtool_header(message, kernel::kPlcaHeader, ifindex);
    if (change) {
        if (change->enabled)
            message.put_u8(kernel::kPlcaEnabled, *change->enabled ? 1 : 0);
        const std::pair<uint16_t, std::optional<uint32_t>> numbers[] = {
            {kernel::kPlcaNodeId, change->node_id},         {kernel::kPlcaNodeCount, change->node_count},
            {kernel::kPlcaToTimer, change->to_timer},       {kernel::kPlcaBurstCount, change->burst_count},
            {kernel::kPlcaBurstTimer, change->burst_timer},
        };
        for (const auto &[type, value] : numbers)
            if (value)
                message.put_u32(type, *value);
    }
    return message.finish();
}

}  // namespace

NetlinkMessage build_plca_get_cfg(uint16_t family, uint32_t ifindex)
{
    return plca_request(family, kernel::kMsgPlcaGetCfg, ifindex, nullptr);
}

NetlinkMessage build_plca_set_cfg(uint16_t family, uint32_t ifindex, const PlcaChange &change)
{
    return plca_request(family, kernel::kMsgPlcaSetCfg, ifindex, &change);
}

NetlinkMessage build_plca_get_status(uint16_t family, uint32_t ifindex)
{
    return plca_request(family, kernel::kMsgPlcaGetStatus, ifindex, nullptr);
}

std::optional<PlcaConfigInfo> parse_plca_config(const NetlinkMessage &message)
{
    const nlmsghdr *header = genl_message_of(message, kernel::kMsgPlcaGetCfgReply);
    if (!header)
        header = genl_message_of(message, kernel::kMsgPlcaNtf);
    if (!header)
        return std::nullopt;
    const AttributeTable table(header, sizeof(genlmsghdr), kernel::kPlcaMax);
    if (!table.has(kernel::kPlcaHeader))
        return std::nullopt;
    PlcaConfigInfo info;
    info.version = table.u16(kernel::kPlcaVersion);
    if (const auto enabled = table.u8(kernel::kPlcaEnabled))
        info.values.enabled = *enabled != 0;
    info.values.node_id = table.u32(kernel::kPlcaNodeId);
    info.values.node_count = table.u32(kernel::kPlcaNodeCount);
    info.values.to_timer = table.u32(kernel::kPlcaToTimer);
    info.values.burst_count = table.u32(kernel::kPlcaBurstCount);
    info.values.burst_timer = table.u32(kernel::kPlcaBurstTimer);
    return info;
}

std::optional<bool> parse_plca_status(const NetlinkMessage &message)
{
    const nlmsghdr *header = genl_message_of(message, kernel::kMsgPlcaGetStatusReply);
    if (!header)
        return std::nullopt;
    const auto status = AttributeTable(header, sizeof(genlmsghdr), kernel::kPlcaMax).u8(kernel::kPlcaStatus);
    if (!status)
        return std::nullopt;
    return *status != 0;
}

PlcaSettings plca_settings_of(const PlcaConfigInfo &info)
{
    return apply_plca_change(PlcaSettings{}, info.values);
}

std::optional<PlcaAbsence> plca_absence_of(int error, const std::vector<uint32_t> &family_commands)
{
    if (error != EOPNOTSUPP)
        return std::nullopt;
    const bool kernel_has_plca =
        std::find(family_commands.begin(), family_commands.end(), kernel::kMsgPlcaGetCfg) != family_commands.end();
    return kernel_has_plca ? PlcaAbsence::phy_without_plca : PlcaAbsence::kernel_too_old;
}
