#include "devices/host/can_link_messages.h"

#include <cstring>

#include <linux/can/netlink.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include "devices/host/netlink_builder.h"

namespace {

// Copies the attribute out instead of casting its address, since netlink aligns attributes to 4
// bytes and Record may want more. A payload longer than Record is accepted and its tail ignored,
// so a larger struct from another kernel can still be read; a shorter one gives nullopt.
template <typename Record>
std::optional<Record> record_of(const AttributeTable &table, uint16_t type)
{
    const auto bytes = table.bytes(type);
    if (bytes.size() < sizeof(Record))
        return std::nullopt;
    Record record{};
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

Ttw_can_state state_of(uint32_t kernel_state)
{
    switch (kernel_state) {
    case CAN_STATE_ERROR_ACTIVE: return TW_CAN_STATE_ERROR_ACTIVE;
    case CAN_STATE_ERROR_WARNING: return TW_CAN_STATE_ERROR_WARNING;
    case CAN_STATE_ERROR_PASSIVE: return TW_CAN_STATE_ERROR_PASSIVE;
    case CAN_STATE_BUS_OFF: return TW_CAN_STATE_BUS_OFF;
    default: return TW_CAN_STATE_STOPPED;  // stopped, sleeping, or a state without a name here
    }
}

// The timing the kernel is to compute: a rate and a sample point, nothing else.
can_bittiming timing_request(uint32_t bitrate, uint16_t sample_point)
{
    can_bittiming timing{};
    timing.bitrate = bitrate;
    timing.sample_point = sample_point;
    return timing;
}

CanBitTiming bit_timing_of(const can_bittiming &kernel)
{
    return {kernel.bitrate, kernel.sample_point, kernel.tq,  kernel.prop_seg,
            kernel.phase_seg1, kernel.phase_seg2, kernel.sjw, kernel.brp};
}

CanTimingLimits limits_of(const can_bittiming_const &kernel)
{
    return {kernel.tseg1_min, kernel.tseg1_max, kernel.tseg2_min, kernel.tseg2_max,
            kernel.sjw_max,   kernel.brp_min,   kernel.brp_max,   kernel.brp_inc};
}

// The kernel takes a timing given by its time quantum (with no rate) as it
// is, and only derives the prescaler from it.
can_bittiming whole_request(const CanBitTiming &timing)
{
    can_bittiming kernel{};
    kernel.tq = timing.tq;
    kernel.prop_seg = timing.prop_seg;
    kernel.phase_seg1 = timing.phase_seg1;
    kernel.phase_seg2 = timing.phase_seg2;
    kernel.sjw = timing.sjw;
    return kernel;
}

// `change` is the mask of interface flags the kernel may alter and `flags` holds their new values:
// 0 and 0 leave the interface up or down as it is.
NetlinkBuilder link_request(uint32_t index, uint32_t flags, uint32_t change)
{
    NetlinkBuilder message(RTM_NEWLINK, NLM_F_REQUEST | NLM_F_ACK, 1024);
    if (auto *link = message.family_header<ifinfomsg>()) {
        link->ifi_family = AF_UNSPEC;
        link->ifi_index = static_cast<int>(index);
        link->ifi_flags = flags;
        link->ifi_change = change;
    }
    return message;
}

void put_record(NetlinkBuilder &message, uint16_t type, const auto &record)
{
    message.put(type, {reinterpret_cast<const uint8_t *>(&record), sizeof record});
}

}  // namespace

HostCanInfo parse_can_info(const nlattr *data, bool up)
{
    const AttributeTable can(data, IFLA_CAN_MAX);
    HostCanInfo info;
    if (const auto timing = record_of<can_bittiming>(can, IFLA_CAN_BITTIMING); timing && timing->bitrate != 0) {
        CanSettings settings;
        settings.bitrate = timing->bitrate;
        settings.sample_point = static_cast<uint16_t>(timing->sample_point);
        const auto modes = record_of<can_ctrlmode>(can, IFLA_CAN_CTRLMODE);
        const bool fd_on = modes && (modes->flags & CAN_CTRLMODE_FD);
        if (const auto data_timing = record_of<can_bittiming>(can, IFLA_CAN_DATA_BITTIMING);
            fd_on && data_timing && data_timing->bitrate != 0) {
            settings.data_bitrate = data_timing->bitrate;
            settings.data_sample_point = static_cast<uint16_t>(data_timing->sample_point);
        }
        settings.restart_ms = can.u32(IFLA_CAN_RESTART_MS).value_or(0);
        info.settings = settings;
        info.timing = bit_timing_of(*timing);
        if (settings.data_bitrate != 0)
            info.data_timing = bit_timing_of(*record_of<can_bittiming>(can, IFLA_CAN_DATA_BITTIMING));
    }
    if (const auto limits = record_of<can_bittiming_const>(can, IFLA_CAN_BITTIMING_CONST))
        info.limits = limits_of(*limits);
    if (const auto limits = record_of<can_bittiming_const>(can, IFLA_CAN_DATA_BITTIMING_CONST))
        info.data_limits = limits_of(*limits);
    if (const auto clock = record_of<can_clock>(can, IFLA_CAN_CLOCK))
        info.clock_hz = clock->freq;
    if (up) {
        info.bus.state = state_of(can.u32(IFLA_CAN_STATE).value_or(CAN_STATE_STOPPED));
        if (const auto counters = record_of<can_berr_counter>(can, IFLA_CAN_BERR_COUNTER)) {
            info.bus.tx_errors = counters->txerr;
            info.bus.rx_errors = counters->rxerr;
        }
    }
    return info;
}

NetlinkMessage build_can_settings_request(uint32_t index, const CanSettings &settings, bool fd_capable)
{
    NetlinkBuilder message = link_request(index, 0, 0);
    const size_t info = message.begin_nest(IFLA_LINKINFO);
    message.put_string(IFLA_INFO_KIND, "can");
    const size_t data = message.begin_nest(IFLA_INFO_DATA);
    if (fd_capable) {
        // The data timing is taken only with FD on; without a data rate FD goes off.
        can_ctrlmode modes{};
        // The mask names the one mode bit to change, so other control modes, such as loopback,
        // keep their setting.
        modes.mask = CAN_CTRLMODE_FD;
        modes.flags = settings.data_bitrate != 0 ? CAN_CTRLMODE_FD : 0;
        put_record(message, IFLA_CAN_CTRLMODE, modes);
    }
    put_record(message, IFLA_CAN_BITTIMING, timing_request(settings.bitrate, settings.sample_point));
    if (fd_capable && settings.data_bitrate != 0)
        put_record(message, IFLA_CAN_DATA_BITTIMING,
                   timing_request(settings.data_bitrate, settings.data_sample_point));
    message.put_u32(IFLA_CAN_RESTART_MS, settings.restart_ms);
    message.end_nest(data);
    message.end_nest(info);
    return message.finish();
}

std::optional<WholeCanTiming> whole_timing_of(const HostCanInfo &info)
{
    if (!info.settings || !info.timing)
        return std::nullopt;
    return WholeCanTiming{*info.timing, info.data_timing, info.settings->restart_ms};
}

NetlinkMessage build_whole_can_timing_request(uint32_t index, const WholeCanTiming &whole, bool fd_capable)
{
    NetlinkBuilder message = link_request(index, 0, 0);
    const size_t info = message.begin_nest(IFLA_LINKINFO);
    message.put_string(IFLA_INFO_KIND, "can");
    const size_t data = message.begin_nest(IFLA_INFO_DATA);
    if (fd_capable) {
        can_ctrlmode modes{};
        modes.mask = CAN_CTRLMODE_FD;
        modes.flags = whole.data_timing ? CAN_CTRLMODE_FD : 0;
        put_record(message, IFLA_CAN_CTRLMODE, modes);
    }
    put_record(message, IFLA_CAN_BITTIMING, whole_request(whole.timing));
    if (fd_capable && whole.data_timing)
        put_record(message, IFLA_CAN_DATA_BITTIMING, whole_request(*whole.data_timing));
    message.put_u32(IFLA_CAN_RESTART_MS, whole.restart_ms);
    message.end_nest(data);
    message.end_nest(info);
    return message.finish();
}

NetlinkMessage build_can_restart_request(uint32_t index)
{
    NetlinkBuilder message = link_request(index, 0, 0);
    const size_t info = message.begin_nest(IFLA_LINKINFO);
    message.put_string(IFLA_INFO_KIND, "can");
    const size_t data = message.begin_nest(IFLA_INFO_DATA);
    message.put_u32(IFLA_CAN_RESTART, 1);
    message.end_nest(data);
    message.end_nest(info);
    return message.finish();
}

NetlinkMessage build_link_up_request(uint32_t index, bool up)
{
    // IFF_UP stands in the mask both ways: 0 under that mask takes the interface down, while 0
    // without it would change nothing.
    return link_request(index, up ? IFF_UP : 0, IFF_UP).finish();
}
