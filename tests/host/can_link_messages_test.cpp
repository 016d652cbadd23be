// The CAN codecs: a `can` link message's timing, state and counters read into
// records, and the requests that write timing and switch the interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include <libmnl/libmnl.h>
#include <linux/can/netlink.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include "devices/host/can_link_messages.h"
#include "devices/host/rtnl_link_messages.h"

namespace {

struct KernelCan {
    const char *kind = "can";
    bool up = true;
    std::optional<can_bittiming> timing{};
    std::optional<can_bittiming> data_timing{};
    uint32_t modes = 0;
    std::optional<uint32_t> state{};
    std::optional<can_berr_counter> counters{};
    std::optional<uint32_t> restart_ms{};
    std::optional<can_bittiming_const> limits{};  // for both phases
    std::optional<uint32_t> clock_hz{};
};

// The kernel gives sample points in tenths of a percent, so 875 stands for 87.5 %.
can_bittiming timing(uint32_t bitrate, uint32_t sample_point)
{
    can_bittiming t{};
    t.bitrate = bitrate;
    t.sample_point = sample_point;
    t.tq = 125;  // the kernel's computed fields, which nothing reads
    t.prop_seg = 6;
    return t;
}

// A link message as the kernel writes it for a CAN controller.
NetlinkMessage link_message(const KernelCan &can)
{
    std::vector<uint8_t> bytes(4096, 0);
    nlmsghdr *header = mnl_nlmsg_put_header(bytes.data());
    header->nlmsg_type = RTM_NEWLINK;
    auto *info = static_cast<ifinfomsg *>(mnl_nlmsg_put_extra_header(header, sizeof(ifinfomsg)));
    info->ifi_type = ARPHRD_CAN;
    info->ifi_flags = can.up ? IFF_UP : 0;
    info->ifi_index = 4;
    mnl_attr_put_strz(header, IFLA_IFNAME, "can0");
    nlattr *link_info = mnl_attr_nest_start(header, IFLA_LINKINFO);
    mnl_attr_put_strz(header, IFLA_INFO_KIND, can.kind);
    nlattr *data = mnl_attr_nest_start(header, IFLA_INFO_DATA);
    if (can.timing)
        mnl_attr_put(header, IFLA_CAN_BITTIMING, sizeof *can.timing, &*can.timing);
    if (can.data_timing)
        mnl_attr_put(header, IFLA_CAN_DATA_BITTIMING, sizeof *can.data_timing, &*can.data_timing);
    const can_ctrlmode modes{can.modes, can.modes};
    mnl_attr_put(header, IFLA_CAN_CTRLMODE, sizeof modes, &modes);
    if (can.state)
        mnl_attr_put_u32(header, IFLA_CAN_STATE, *can.state);
    if (can.counters)
        mnl_attr_put(header, IFLA_CAN_BERR_COUNTER, sizeof *can.counters, &*can.counters);
    if (can.restart_ms)
        mnl_attr_put_u32(header, IFLA_CAN_RESTART_MS, *can.restart_ms);
    if (can.limits) {
        mnl_attr_put(header, IFLA_CAN_BITTIMING_CONST, sizeof *can.limits, &*can.limits);
        mnl_attr_put(header, IFLA_CAN_DATA_BITTIMING_CONST, sizeof *can.limits, &*can.limits);
    }
    if (can.clock_hz) {
        const can_clock clock{*can.clock_hz};
        mnl_attr_put(header, IFLA_CAN_CLOCK, sizeof clock, &clock);
    }
    mnl_attr_nest_end(header, data);
    mnl_attr_nest_end(header, link_info);
    bytes.resize(header->nlmsg_len);
    return bytes;
}

struct ReadCase {
    const char *name;
    KernelCan kernel;
    struct {
        std::optional<CanSettings> settings;
        CanBusState bus;
    } expected;
};

// Each entry pairs a controller with the whole record it must become. Data timing counts only with
// the FD mode on: 2000000/750 without CAN_CTRLMODE_FD reads as 0/0. A link that is not up reads as
// stopped with zero counters, even when the message says error-active with 5 and 5. The "vcan"
// kind gives an empty record although timing is present.
const ReadCase kReadCases[] = {
    {"classic, error-active",
     {.timing = timing(500000, 875), .state = CAN_STATE_ERROR_ACTIVE, .counters = can_berr_counter{0, 0},
      .restart_ms = 0},
     {CanSettings{500000, 875, 0, 0, 0}, {TW_CAN_STATE_ERROR_ACTIVE, 0, 0}}},
    {"fd with data phase, warning",
     {.timing = timing(1000000, 750), .data_timing = timing(5000000, 700), .modes = CAN_CTRLMODE_FD,
      .state = CAN_STATE_ERROR_WARNING, .counters = can_berr_counter{97, 3}, .restart_ms = 100},
     {CanSettings{1000000, 750, 5000000, 700, 100}, {TW_CAN_STATE_ERROR_WARNING, 97, 3}}},
    {"data timing left over with FD off",
     {.timing = timing(250000, 800), .data_timing = timing(2000000, 750), .state = CAN_STATE_ERROR_PASSIVE,
      .counters = can_berr_counter{128, 0}},
     {CanSettings{250000, 800, 0, 0, 0}, {TW_CAN_STATE_ERROR_PASSIVE, 128, 0}}},
    {"bus-off", {.timing = timing(125000, 875), .state = CAN_STATE_BUS_OFF, .counters = can_berr_counter{256, 0}},
     {CanSettings{125000, 875, 0, 0, 0}, {TW_CAN_STATE_BUS_OFF, 256, 0}}},
    {"down: stopped whatever the state says",
     {.up = false, .timing = timing(500000, 875), .state = CAN_STATE_ERROR_ACTIVE, .counters = can_berr_counter{5, 5}},
     {CanSettings{500000, 875, 0, 0, 0}, {TW_CAN_STATE_STOPPED, 0, 0}}},
    {"kernel stopped or sleeping", {.timing = timing(500000, 875), .state = CAN_STATE_SLEEPING},
     {CanSettings{500000, 875, 0, 0, 0}, {TW_CAN_STATE_STOPPED, 0, 0}}},
    {"no timing yet (never configured)", {.state = CAN_STATE_STOPPED}, {std::nullopt, {TW_CAN_STATE_STOPPED, 0, 0}}},
    {"counters cut short are no counters",
     {.timing = timing(500000, 875), .state = CAN_STATE_ERROR_ACTIVE}, {CanSettings{500000, 875, 0, 0, 0},
                                                                        {TW_CAN_STATE_ERROR_ACTIVE, 0, 0}}},
    {"virtual CAN: no timing, no state", {.kind = "vcan", .timing = timing(500000, 875)}, {}},
};

} // namespace

TEST(CanCodecs, LinkMessagesReadIntoSettingsAndBusState)
{
    for (const ReadCase &c : kReadCases) {
        SCOPED_TRACE(c.name);
        const auto link = parse_link_message(link_message(c.kernel));
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->can.settings, c.expected.settings);
        EXPECT_EQ(link->can.bus, c.expected.bus);
    }
}

// The SJA1000's limits and clock as its driver reports them.
constexpr can_bittiming_const kSja1000Limits{"sja1000", 1, 16, 1, 8, 4, 1, 64, 1};

TEST(CanCodecs, WholeTimingLimitsAndClockAreRead)
{
    const NetlinkMessage bytes = link_message({.timing = can_bittiming{500000, 875, 125, 6, 7, 2, 2, 1},
                                               .data_timing = can_bittiming{2000000, 750, 25, 5, 9, 5, 3, 1},
                                               .modes = CAN_CTRLMODE_FD, .limits = kSja1000Limits,
                                               .clock_hz = 8000000});
    const auto link = parse_link_message(bytes);
    ASSERT_TRUE(link.has_value());
    const CanBitTiming nominal{500000, 875, 125, 6, 7, 2, 2, 1};
    const CanBitTiming data_phase{2000000, 750, 25, 5, 9, 5, 3, 1};
    EXPECT_EQ(link->can.timing, nominal);
    EXPECT_EQ(link->can.data_timing, data_phase);
    const CanTimingLimits limits{1, 16, 1, 8, 4, 1, 64, 1};
    EXPECT_EQ(link->can.limits, limits);
    EXPECT_EQ(link->can.data_limits, limits);
    EXPECT_EQ(link->can.clock_hz, 8000000u);
    EXPECT_EQ(whole_timing_of(link->can), (WholeCanTiming{nominal, data_phase, 0}));
    // FD off: the data timing left over is not in force.
    const auto classic = parse_link_message(link_message({.timing = can_bittiming{500000, 875, 125, 6, 7, 2, 2, 1},
                                                          .data_timing = can_bittiming{2000000, 750, 25, 5, 9, 5, 3, 1}}));
    ASSERT_TRUE(classic.has_value());
    EXPECT_EQ(classic->can.data_timing, std::nullopt);
    EXPECT_EQ(classic->can.limits, std::nullopt);
}

TEST(CanCodecs, WholeTimingRequestsWriteTheQuantumSegmentsAndJumpWidthWithoutARate)
{
    const WholeCanTiming whole{{500000, 875, 125, 6, 7, 2, 2, 1}, CanBitTiming{2000000, 750, 25, 5, 9, 5, 3, 1}, 100};
    for (const bool fd_capable : {false, true}) {
        SCOPED_TRACE(fd_capable ? "fd controller" : "classic controller");
        const NetlinkMessage message = build_whole_can_timing_request(9, whole, fd_capable);
        const nlmsghdr *header = message_header(message, sizeof(ifinfomsg));
        ASSERT_NE(header, nullptr);
        const AttributeTable table(header, sizeof(ifinfomsg), IFLA_MAX);
        const AttributeTable info(table.get(IFLA_LINKINFO), IFLA_INFO_MAX);
        const AttributeTable can(info.get(IFLA_INFO_DATA), IFLA_CAN_MAX);
        const auto sent_of = [&](uint16_t type) {
            can_bittiming sent{};
            EXPECT_EQ(can.bytes(type).size(), sizeof sent);
            std::memcpy(&sent, can.bytes(type).data(), std::min(sizeof sent, can.bytes(type).size()));
            return sent;
        };
        const can_bittiming sent = sent_of(IFLA_CAN_BITTIMING);
        // A rate beside the quantum would make the kernel calculate again.
        EXPECT_EQ(sent.bitrate, 0u);
        EXPECT_EQ(sent.sample_point, 0u);
        EXPECT_EQ(sent.tq, 125u);
        EXPECT_EQ(sent.prop_seg, 6u);
        EXPECT_EQ(sent.phase_seg1, 7u);
        EXPECT_EQ(sent.phase_seg2, 2u);
        EXPECT_EQ(sent.sjw, 2u);
        EXPECT_EQ(can.u32(IFLA_CAN_RESTART_MS), 100u);
        EXPECT_EQ(can.has(IFLA_CAN_DATA_BITTIMING), fd_capable);
        if (fd_capable) {
            const can_bittiming data = sent_of(IFLA_CAN_DATA_BITTIMING);
            EXPECT_EQ(data.bitrate, 0u);
            EXPECT_EQ(data.tq, 25u);
            EXPECT_EQ(data.sjw, 3u);
        }
    }
}

TEST(CanCodecs, SettingsRequestsCarryTheTimingAndTheFdMode)
{
    struct Case {
        const char *name;
        CanSettings settings;
        bool fd_capable;
        std::optional<uint32_t> fd_flags;  // the FD mode sent: on, off, or not at all
        bool data_timing;
    };
    // A controller that cannot do FD must get no mode attribute at all. A capable one always gets
    // it, and the data bitrate decides the value: 5000000 switches FD on, 0 switches it off
    // explicitly, so a mode left on earlier does not survive.
    const Case cases[] = {
        {"classic controller", {500000, 875, 0, 0, 100}, false, std::nullopt, false},
        {"fd controller with data phase", {1000000, 0, 5000000, 700, 0}, true, CAN_CTRLMODE_FD, true},
        {"fd controller without data phase", {250000, 800, 0, 0, 0}, true, 0u, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NetlinkMessage message = build_can_settings_request(9, c.settings, c.fd_capable);
        const nlmsghdr *header = message_header(message, sizeof(ifinfomsg));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->nlmsg_type, RTM_NEWLINK);
        EXPECT_TRUE(header->nlmsg_flags & NLM_F_ACK);
        const auto *link = reinterpret_cast<const ifinfomsg *>(reinterpret_cast<const uint8_t *>(header) + NLMSG_HDRLEN);
        EXPECT_EQ(link->ifi_index, 9);
        EXPECT_EQ(link->ifi_change, 0u) << "the write leaves IFF_UP alone";
        // Attribute numbers have a meaning only within their nest, and those inside IFLA_INFO_DATA
        // depend on the kind. Each level therefore gets its own table with its own highest number.
        const AttributeTable table(header, sizeof(ifinfomsg), IFLA_MAX);
        const AttributeTable info(table.get(IFLA_LINKINFO), IFLA_INFO_MAX);
        EXPECT_EQ(info.string(IFLA_INFO_KIND), "can");
        const AttributeTable can(info.get(IFLA_INFO_DATA), IFLA_CAN_MAX);
        can_bittiming sent{};
        // The size is checked before the copy, because memcpy would read past a shorter attribute.
        // Copying also avoids relying on the alignment of the attribute's data.
        ASSERT_EQ(can.bytes(IFLA_CAN_BITTIMING).size(), sizeof sent);
        std::memcpy(&sent, can.bytes(IFLA_CAN_BITTIMING).data(), sizeof sent);
        EXPECT_EQ(sent.bitrate, c.settings.bitrate);
        EXPECT_EQ(sent.sample_point, c.settings.sample_point);
        EXPECT_EQ(sent.tq, 0u) << "the kernel computes the timing from the rate";
        EXPECT_EQ(can.has(IFLA_CAN_DATA_BITTIMING), c.data_timing);
        if (c.data_timing) {
            std::memcpy(&sent, can.bytes(IFLA_CAN_DATA_BITTIMING).data(), sizeof sent);
            EXPECT_EQ(sent.bitrate, c.settings.data_bitrate);
            EXPECT_EQ(sent.sample_point, c.settings.data_sample_point);
        }
        EXPECT_EQ(can.has(IFLA_CAN_CTRLMODE), c.fd_flags.has_value());
        if (c.fd_flags) {
            can_ctrlmode modes{};
            std::memcpy(&modes, can.bytes(IFLA_CAN_CTRLMODE).data(), sizeof modes);
            // The mask names the modes a write touches. With only FD in it, other modes such as
            // loopback keep their setting, and flags 0 means "FD off" and not "nothing to change".
            EXPECT_EQ(modes.mask, uint32_t(CAN_CTRLMODE_FD));
            EXPECT_EQ(modes.flags, *c.fd_flags);
        }
        EXPECT_EQ(can.u32(IFLA_CAN_RESTART_MS), c.settings.restart_ms);
    }
}

TEST(CanCodecs, RestartRequestAsksOnlyForTheRestart)
{
    const NetlinkMessage message = build_can_restart_request(6);
    const nlmsghdr *header = message_header(message, sizeof(ifinfomsg));
    ASSERT_NE(header, nullptr);
    const auto *link = reinterpret_cast<const ifinfomsg *>(reinterpret_cast<const uint8_t *>(header) + NLMSG_HDRLEN);
    EXPECT_EQ(link->ifi_index, 6);
    EXPECT_EQ(link->ifi_change, 0u);
    const AttributeTable table(header, sizeof(ifinfomsg), IFLA_MAX);
    const AttributeTable info(table.get(IFLA_LINKINFO), IFLA_INFO_MAX);
    EXPECT_EQ(info.string(IFLA_INFO_KIND), "can");
    const AttributeTable can(info.get(IFLA_INFO_DATA), IFLA_CAN_MAX);
    EXPECT_EQ(can.u32(IFLA_CAN_RESTART), 1u);
    EXPECT_FALSE(can.has(IFLA_CAN_BITTIMING));
    EXPECT_FALSE(can.has(IFLA_CAN_RESTART_MS));
}

TEST(CanCodecs, UpAndDownTouchOnlyTheUpFlag)
{
    for (const bool up : {true, false}) {
        const NetlinkMessage message = build_link_up_request(3, up);
        const nlmsghdr *header = message_header(message, sizeof(ifinfomsg));
        ASSERT_NE(header, nullptr);
        const auto *link = reinterpret_cast<const ifinfomsg *>(reinterpret_cast<const uint8_t *>(header) + NLMSG_HDRLEN);
        EXPECT_EQ(link->ifi_index, 3);
        // ifi_change selects the flags the kernel takes from ifi_flags. Taking the link down thus
        // needs the bit set here and clear in ifi_flags, and the other flags are left alone.
        EXPECT_EQ(link->ifi_change, unsigned(IFF_UP));
        EXPECT_EQ(link->ifi_flags, up ? unsigned(IFF_UP) : 0u);
    }
}
