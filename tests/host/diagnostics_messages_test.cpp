// The T1 diagnostics' and PLCA's netlink messages: requests checked attribute
// by attribute, kernel replies and notifications (byte blobs laid out as the
// kernel writes them) read into records and through the rules into what a port shows.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <libmnl/libmnl.h>
#include <linux/ethtool.h>
#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>

#include "devices/host/cable_test_messages.h"
#include "devices/host/ethtool_messages.h"
#include "devices/host/ethtool_request.h"
#include "devices/host/kernel_constants_ethtool.h"
#include "devices/host/linkstate_messages.h"
#include "devices/host/plca_messages.h"
#include "tidewell/phy_diagnostics.h"

namespace {

constexpr uint16_t kFamily = 30;  // whatever number the ethtool family got
constexpr uint32_t kIfindex = 7;

// A generic-netlink message written with libmnl's primitives, as the kernel lays one out.
struct GenlBlob {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096, 0);
    nlmsghdr *header = nullptr;

    explicit GenlBlob(uint8_t command, uint16_t type = kFamily)
    {
        header = mnl_nlmsg_put_header(bytes.data());
        header->nlmsg_type = type;
        auto *genl = static_cast<genlmsghdr *>(mnl_nlmsg_put_extra_header(header, sizeof(genlmsghdr)));
        genl->cmd = command;
        genl->version = 1;
    }
    GenlBlob &ethtool_header(uint16_t type, uint32_t ifindex = kIfindex)
    {
        nlattr *nest = mnl_attr_nest_start(header, type);
        mnl_attr_put_u32(header, ETHTOOL_A_HEADER_DEV_INDEX, ifindex);
        mnl_attr_put_strz(header, ETHTOOL_A_HEADER_DEV_NAME, "t1s-0");
        mnl_attr_nest_end(header, nest);
        return *this;
    }
    GenlBlob &u8(uint16_t type, uint8_t value)
    {
        mnl_attr_put_u8(header, type, value);
        return *this;
    }
    GenlBlob &u16(uint16_t type, uint16_t value)
    {
        mnl_attr_put_u16(header, type, value);
        return *this;
    }
    GenlBlob &u32(uint16_t type, uint32_t value)
    {
        mnl_attr_put_u32(header, type, value);
        return *this;
    }
    NetlinkMessage done() const { return NetlinkMessage(bytes.begin(), bytes.begin() + header->nlmsg_len); }
};

// The attributes of a request built here, read back by type.
struct SentRequest {
    NetlinkMessage bytes;
    const nlmsghdr *header;
    AttributeTable table;
    SentRequest(NetlinkMessage message, uint8_t command, uint16_t max)
        : bytes(std::move(message)), header(genl_message_of(bytes, command)), table(header, sizeof(genlmsghdr), max)
    {
    }
    // The ethtool header nest's interface and flags.
    AttributeTable ethtool_header() const { return AttributeTable(table.get(1), ETHTOOL_A_HEADER_MAX); }
};

// Every cut of a message parses to something or nothing, never past the bytes (ASan watches).
template <typename Parse>
void every_prefix_is_safe(const NetlinkMessage &message, Parse parse)
{
    for (size_t size = 0; size < message.size(); ++size)
        (void)parse(NetlinkMessage(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(size)));
}

}  // namespace

// ---- link state ----

TEST(LinkStateMessages, RequestAsksForStatistics)
{
    const SentRequest sent(build_linkstate_diagnostics_get(kFamily, kIfindex), ETHTOOL_MSG_LINKSTATE_GET,
                           ETHTOOL_A_LINKSTATE_MAX);
    ASSERT_NE(sent.header, nullptr);
    EXPECT_EQ(sent.header->nlmsg_type, kFamily);
    EXPECT_EQ(sent.ethtool_header().u32(ETHTOOL_A_HEADER_DEV_INDEX), kIfindex);
    EXPECT_EQ(sent.ethtool_header().u32(ETHTOOL_A_HEADER_FLAGS), ETHTOOL_FLAG_COMPACT_BITSETS | ETHTOOL_FLAG_STATS);
}

TEST(LinkStateMessages, RepliesBecomeWhatAPortShows)
{
    const auto reply = [] { return std::move(GenlBlob(ETHTOOL_MSG_LINKSTATE_GET_REPLY).ethtool_header(ETHTOOL_A_LINKSTATE_HEADER)); };
    const struct {
        const char *what;
        NetlinkMessage message;
        LinkStateInfo info;
        std::optional<SignalQuality> sqi;
        std::optional<LinkDownReason> reason;
    } cases[] = {
        {"up with SQI", reply().u8(ETHTOOL_A_LINKSTATE_LINK, 1).u32(ETHTOOL_A_LINKSTATE_SQI, 6).u32(ETHTOOL_A_LINKSTATE_SQI_MAX, 7).done(),
         {true, 6, 7, std::nullopt, std::nullopt, std::nullopt}, SignalQuality{6, 7}, std::nullopt},
        {"up with SQI 0", reply().u8(ETHTOOL_A_LINKSTATE_LINK, 1).u32(ETHTOOL_A_LINKSTATE_SQI, 0).u32(ETHTOOL_A_LINKSTATE_SQI_MAX, 7).done(),
         {true, 0, 7, std::nullopt, std::nullopt, std::nullopt}, SignalQuality{0, 7}, std::nullopt},
        {"down, no cable, counted",
         reply().u8(ETHTOOL_A_LINKSTATE_LINK, 0).u8(ETHTOOL_A_LINKSTATE_EXT_STATE, ETHTOOL_LINK_EXT_STATE_NO_CABLE)
             .u32(kernel::kLinkStateExtDownCount, 3).done(),
         {false, std::nullopt, std::nullopt, ETHTOOL_LINK_EXT_STATE_NO_CABLE, std::nullopt, 3}, std::nullopt,
         LinkDownReason{ETHTOOL_LINK_EXT_STATE_NO_CABLE, 0}},
        {"down in auto-negotiation, with its substate",
         reply().u8(ETHTOOL_A_LINKSTATE_LINK, 0).u8(ETHTOOL_A_LINKSTATE_EXT_STATE, ETHTOOL_LINK_EXT_STATE_AUTONEG)
             .u8(ETHTOOL_A_LINKSTATE_EXT_SUBSTATE, ETHTOOL_LINK_EXT_SUBSTATE_AN_NO_PARTNER_DETECTED).done(),
         {false, std::nullopt, std::nullopt, ETHTOOL_LINK_EXT_STATE_AUTONEG,
          ETHTOOL_LINK_EXT_SUBSTATE_AN_NO_PARTNER_DETECTED, std::nullopt},
         std::nullopt, LinkDownReason{ETHTOOL_LINK_EXT_STATE_AUTONEG, ETHTOOL_LINK_EXT_SUBSTATE_AN_NO_PARTNER_DETECTED}},
        {"down as an older kernel reports it: the error number as SQI",
         reply().u8(ETHTOOL_A_LINKSTATE_LINK, 0).u32(ETHTOOL_A_LINKSTATE_SQI, static_cast<uint32_t>(-ENETDOWN))
             .u32(ETHTOOL_A_LINKSTATE_SQI_MAX, 7).done(),
         {false, static_cast<uint32_t>(-ENETDOWN), 7, std::nullopt, std::nullopt, std::nullopt}, std::nullopt, std::nullopt},
        {"up on a PHY without SQI", reply().u8(ETHTOOL_A_LINKSTATE_LINK, 1).done(),
         {true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, std::nullopt, std::nullopt},
        {"a driver without link state", reply().done(), {}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto info = parse_linkstate_info(c.message);
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(*info, c.info) << c.what;
        const bool up = info->link.value_or(false);
        EXPECT_EQ(signal_quality(up, info->sqi, info->sqi_max), c.sqi) << c.what;
        EXPECT_EQ(link_down_reason(up, info->ext_state, info->ext_substate), c.reason) << c.what;
        EXPECT_EQ(parse_linkstate(c.message), info->link) << c.what << ": the link-detected read agrees";
        every_prefix_is_safe(c.message, parse_linkstate_info);
    }
    EXPECT_FALSE(parse_linkstate_info(GenlBlob(ETHTOOL_MSG_LINKMODES_GET_REPLY).u8(ETHTOOL_A_LINKSTATE_LINK, 1).done()));
}

// ---- cable test ----

TEST(CableTestMessages, RequestNamesTheInterfaceAndWantsAnAck)
{
    const SentRequest sent(build_cable_test_act(kFamily, kIfindex), ETHTOOL_MSG_CABLE_TEST_ACT, ETHTOOL_A_CABLE_TEST_MAX);
    ASSERT_NE(sent.header, nullptr);
    EXPECT_EQ(sent.header->nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK);
    EXPECT_EQ(sent.ethtool_header().u32(ETHTOOL_A_HEADER_DEV_INDEX), kIfindex);
}

namespace {

struct NestEntry {
    uint16_t kind;  // ETHTOOL_A_CABLE_NEST_RESULT or _FAULT_LENGTH
    uint8_t pair;
    uint32_t value;  // the result code or the length in cm
    bool with_source = false;  // newer kernels say where the result came from
};

NetlinkMessage cable_notice(uint8_t status, const std::vector<NestEntry> &entries, uint32_t ifindex = kIfindex)
{
    GenlBlob blob(ETHTOOL_MSG_CABLE_TEST_NTF);
    blob.ethtool_header(ETHTOOL_A_CABLE_TEST_NTF_HEADER, ifindex).u8(ETHTOOL_A_CABLE_TEST_NTF_STATUS, status);
    if (!entries.empty()) {
        nlattr *results = mnl_attr_nest_start(blob.header, ETHTOOL_A_CABLE_TEST_NTF_NEST);
        for (const NestEntry &entry : entries) {
            nlattr *nest = mnl_attr_nest_start(blob.header, entry.kind);
            if (entry.kind == ETHTOOL_A_CABLE_NEST_RESULT) {
                mnl_attr_put_u8(blob.header, ETHTOOL_A_CABLE_RESULT_PAIR, entry.pair);
                mnl_attr_put_u8(blob.header, ETHTOOL_A_CABLE_RESULT_CODE, static_cast<uint8_t>(entry.value));
            } else {
                mnl_attr_put_u8(blob.header, ETHTOOL_A_CABLE_FAULT_LENGTH_PAIR, entry.pair);
                mnl_attr_put_u32(blob.header, ETHTOOL_A_CABLE_FAULT_LENGTH_CM, entry.value);
            }
            if (entry.with_source)
                mnl_attr_put_u32(blob.header, 3, 1);
            mnl_attr_nest_end(blob.header, nest);
        }
        mnl_attr_nest_end(blob.header, results);
    }
    return blob.done();
}

constexpr uint16_t kResult = ETHTOOL_A_CABLE_NEST_RESULT, kLength = ETHTOOL_A_CABLE_NEST_FAULT_LENGTH;
constexpr uint8_t kA = ETHTOOL_A_CABLE_PAIR_A, kB = ETHTOOL_A_CABLE_PAIR_B, kC = ETHTOOL_A_CABLE_PAIR_C,
                  kD = ETHTOOL_A_CABLE_PAIR_D;

}  // namespace

TEST(CableTestMessages, NoticesGiveEachPairOnceInOrder)
{
    using R = CableTestResult;
    const struct {
        const char *what;
        NetlinkMessage message;
        CableTestPhase phase;
        std::vector<CablePairResult> pairs;
    } cases[] = {
        {"started", cable_notice(ETHTOOL_A_CABLE_TEST_NTF_STATUS_STARTED, {}), CableTestPhase::started, {}},
        {"a T1 cable, fine", cable_notice(ETHTOOL_A_CABLE_TEST_NTF_STATUS_COMPLETED, {{kResult, kA, ETHTOOL_A_CABLE_RESULT_CODE_OK}}),
         CableTestPhase::completed, {{kA, R::ok, std::nullopt}}},
        {"every kind, lengths after results, out of order",
         cable_notice(ETHTOOL_A_CABLE_TEST_NTF_STATUS_COMPLETED,
                      {{kResult, kD, ETHTOOL_A_CABLE_RESULT_CODE_CROSS_SHORT},
                       {kResult, kA, ETHTOOL_A_CABLE_RESULT_CODE_OPEN},
                       {kResult, kB, ETHTOOL_A_CABLE_RESULT_CODE_SAME_SHORT},
                       {kResult, kC, kernel::kCableResultImpedanceMismatch},
                       {kLength, kA, 1234},
                       {kLength, kD, 50}}),
         CableTestPhase::completed,
         {{kA, R::open, 1234}, {kB, R::short_in_pair, std::nullopt}, {kC, R::impedance_mismatch, std::nullopt},
          {kD, R::cross_short, 50}}},
        {"codes without a result word are unknown",
         cable_notice(ETHTOOL_A_CABLE_TEST_NTF_STATUS_COMPLETED,
                      {{kResult, kA, ETHTOOL_A_CABLE_RESULT_CODE_UNSPEC},
                       {kResult, kB, kernel::kCableResultNoise},
                       {kResult, kC, kernel::kCableResultResolutionNotPossible},
                       {kResult, kD, 200}}),
         CableTestPhase::completed,
         {{kA, R::unknown, std::nullopt}, {kB, R::unknown, std::nullopt}, {kC, R::unknown, std::nullopt},
          {kD, R::unknown, std::nullopt}}},
        {"a newer kernel's sources are read past",
         cable_notice(ETHTOOL_A_CABLE_TEST_NTF_STATUS_COMPLETED,
                      {{kResult, kA, ETHTOOL_A_CABLE_RESULT_CODE_OPEN, true}, {kLength, kA, 300, true}}),
         CableTestPhase::completed, {{kA, R::open, 300}}},
        {"a pair named twice keeps its first result and length",
         cable_notice(ETHTOOL_A_CABLE_TEST_NTF_STATUS_COMPLETED,
                      {{kResult, kA, ETHTOOL_A_CABLE_RESULT_CODE_OPEN}, {kResult, kA, ETHTOOL_A_CABLE_RESULT_CODE_OK},
                       {kLength, kA, 120}, {kLength, kA, 900}}),
         CableTestPhase::completed, {{kA, R::open, 120}}},
        {"a length without a result, and a pair past D",
         cable_notice(ETHTOOL_A_CABLE_TEST_NTF_STATUS_COMPLETED,
                      {{kLength, kB, 700}, {kResult, 4, ETHTOOL_A_CABLE_RESULT_CODE_OK}, {kLength, 9, 5}}),
         CableTestPhase::completed, {{kB, R::unknown, 700}}},
        {"a status without a name", cable_notice(9, {}), CableTestPhase::unknown, {}},
    };
    for (const auto &c : cases) {
        const auto notice = parse_cable_test_notice(c.message);
        ASSERT_TRUE(notice) << c.what;
        EXPECT_EQ(notice->ifindex, kIfindex) << c.what;
        EXPECT_EQ(notice->phase, c.phase) << c.what;
        EXPECT_EQ(notice->pairs, c.pairs) << c.what;
        every_prefix_is_safe(c.message, parse_cable_test_notice);
    }
}

TEST(CableTestMessages, ForeignOrHeaderlessMessagesAreNoNotice)
{
    GenlBlob headerless(ETHTOOL_MSG_CABLE_TEST_NTF);
    headerless.u8(ETHTOOL_A_CABLE_TEST_NTF_STATUS, ETHTOOL_A_CABLE_TEST_NTF_STATUS_COMPLETED);
    EXPECT_FALSE(parse_cable_test_notice(headerless.done()));
    GenlBlob tdr(ETHTOOL_MSG_CABLE_TEST_TDR_NTF);
    tdr.ethtool_header(ETHTOOL_A_CABLE_TEST_TDR_NTF_HEADER).u8(ETHTOOL_A_CABLE_TEST_TDR_NTF_STATUS, 2);
    EXPECT_FALSE(parse_cable_test_notice(tdr.done()));
}

// ---- PLCA ----

TEST(PlcaMessages, ASetNamesOnlyTheValuesGiven)
{
    PlcaChange change;
    change.enabled = true;
    change.node_id = 3;
    change.burst_timer = 0;
    const SentRequest sent(build_plca_set_cfg(kFamily, kIfindex, change), kernel::kMsgPlcaSetCfg, kernel::kPlcaMax);
    ASSERT_NE(sent.header, nullptr);
    EXPECT_EQ(sent.header->nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK);
    EXPECT_EQ(sent.ethtool_header().u32(ETHTOOL_A_HEADER_DEV_INDEX), kIfindex);
    EXPECT_EQ(sent.table.bytes(kernel::kPlcaEnabled).size(), 1u);  // u8, as the kernel's policy has it
    EXPECT_EQ(sent.table.u8(kernel::kPlcaEnabled), 1);
    EXPECT_EQ(sent.table.u32(kernel::kPlcaNodeId), 3u);
    EXPECT_EQ(sent.table.u32(kernel::kPlcaBurstTimer), 0u);
    for (uint16_t left_out : {kernel::kPlcaNodeCount, kernel::kPlcaToTimer, kernel::kPlcaBurstCount,
                              kernel::kPlcaStatus, kernel::kPlcaVersion})
        EXPECT_FALSE(sent.table.has(left_out)) << left_out;

    // Every value, as the service puts kept settings back.
    const PlcaSettings kept{false, 0, 16, 40, 2, 100};
    const SentRequest all(build_plca_set_cfg(kFamily, kIfindex, plca_change_of(kept)), kernel::kMsgPlcaSetCfg,
                          kernel::kPlcaMax);
    EXPECT_EQ(all.table.u8(kernel::kPlcaEnabled), 0);
    EXPECT_EQ(all.table.u32(kernel::kPlcaNodeId), 0u);
    EXPECT_EQ(all.table.u32(kernel::kPlcaNodeCount), 16u);
    EXPECT_EQ(all.table.u32(kernel::kPlcaToTimer), 40u);
    EXPECT_EQ(all.table.u32(kernel::kPlcaBurstCount), 2u);
    EXPECT_EQ(all.table.u32(kernel::kPlcaBurstTimer), 100u);
}

TEST(PlcaMessages, ReadsCarryOnlyTheHeader)
{
    for (const auto &[request, command] : {std::pair{build_plca_get_cfg(kFamily, kIfindex), kernel::kMsgPlcaGetCfg},
                                           std::pair{build_plca_get_status(kFamily, kIfindex), kernel::kMsgPlcaGetStatus}}) {
        const SentRequest sent(request, command, kernel::kPlcaMax);
        ASSERT_NE(sent.header, nullptr) << int(command);
        EXPECT_EQ(sent.header->nlmsg_flags, NLM_F_REQUEST);
        EXPECT_EQ(sent.ethtool_header().u32(ETHTOOL_A_HEADER_DEV_INDEX), kIfindex);
        for (uint16_t type = kernel::kPlcaVersion; type <= kernel::kPlcaMax; ++type)
            EXPECT_FALSE(sent.table.has(type)) << int(command) << ": " << type;
    }
}

TEST(PlcaMessages, ConfigurationRepliesAndNotifications)
{
    const auto config = [](uint8_t command) {
        return std::move(GenlBlob(command).ethtool_header(kernel::kPlcaHeader).u16(kernel::kPlcaVersion, 0x0a10));
    };
    const NetlinkMessage full = config(kernel::kMsgPlcaGetCfgReply)
                                    .u8(kernel::kPlcaEnabled, 1)
                                    .u32(kernel::kPlcaNodeId, 1)
                                    .u32(kernel::kPlcaNodeCount, 8)
                                    .u32(kernel::kPlcaToTimer, 32)
                                    .u32(kernel::kPlcaBurstCount, 0)
                                    .u32(kernel::kPlcaBurstTimer, 128)
                                    .done();
    const auto info = parse_plca_config(full);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 0x0a10);
    EXPECT_EQ(plca_settings_of(*info), (PlcaSettings{true, 1, 8, 32, 0, 128}));
    every_prefix_is_safe(full, parse_plca_config);

    // A PHY that reports no burst settings: they read as the defaults.
    const NetlinkMessage partial = config(kernel::kMsgPlcaNtf)
                                       .u8(kernel::kPlcaEnabled, 0)
                                       .u32(kernel::kPlcaNodeId, 255)
                                       .u32(kernel::kPlcaNodeCount, 4)
                                       .u32(kernel::kPlcaToTimer, 20)
                                       .done();
    const auto notified = parse_plca_config(partial);
    ASSERT_TRUE(notified);
    EXPECT_FALSE(notified->values.burst_count);
    EXPECT_EQ(plca_settings_of(*notified), (PlcaSettings{false, 255, 4, 20, 0, 128}));

    // A status reply shares its command number with a set request, and is no configuration.
    EXPECT_FALSE(parse_plca_config(
        GenlBlob(kernel::kMsgPlcaGetStatusReply).ethtool_header(kernel::kPlcaHeader).u8(kernel::kPlcaStatus, 1).done()));
    EXPECT_FALSE(parse_plca_config(GenlBlob(kernel::kMsgPlcaGetCfgReply).u8(kernel::kPlcaEnabled, 1).done()));
}

TEST(PlcaMessages, StatusReplies)
{
    const auto status = [](std::optional<uint8_t> value) {
        GenlBlob blob(kernel::kMsgPlcaGetStatusReply);
        blob.ethtool_header(kernel::kPlcaHeader);
        if (value)
            blob.u8(kernel::kPlcaStatus, *value);
        return blob.done();
    };
    EXPECT_EQ(parse_plca_status(status(1)), true);
    EXPECT_EQ(parse_plca_status(status(0)), false);
    EXPECT_EQ(parse_plca_status(status(std::nullopt)), std::nullopt);
    EXPECT_EQ(parse_plca_status(
                  GenlBlob(kernel::kMsgPlcaGetCfgReply).ethtool_header(kernel::kPlcaHeader).u8(kernel::kPlcaStatus, 1).done()),
              std::nullopt);
    every_prefix_is_safe(status(1), parse_plca_status);
}

TEST(PlcaMessages, AbsenceToldApartByTheFamilysCommands)
{
    const auto family_reply = [](std::vector<uint32_t> commands) {
        GenlBlob blob(CTRL_CMD_NEWFAMILY, GENL_ID_CTRL);
        blob.u16(CTRL_ATTR_FAMILY_ID, kFamily);
        mnl_attr_put_strz(blob.header, CTRL_ATTR_FAMILY_NAME, "ethtool");
        nlattr *ops = mnl_attr_nest_start(blob.header, CTRL_ATTR_OPS);
        for (size_t i = 0; i < commands.size(); ++i) {
            nlattr *op = mnl_attr_nest_start(blob.header, static_cast<uint16_t>(i + 1));
            mnl_attr_put_u32(blob.header, CTRL_ATTR_OP_ID, commands[i]);
            mnl_attr_put_u32(blob.header, CTRL_ATTR_OP_FLAGS, 0);
            mnl_attr_nest_end(blob.header, op);
        }
        mnl_attr_nest_end(blob.header, ops);
        return blob.done();
    };
    const NetlinkMessage new_kernel = family_reply({ETHTOOL_MSG_LINKSTATE_GET, kernel::kMsgPlcaGetCfg, kernel::kMsgPlcaSetCfg});
    const NetlinkMessage old_kernel = family_reply({ETHTOOL_MSG_LINKSTATE_GET, ETHTOOL_MSG_PSE_SET});
    const auto new_commands = parse_family_commands(new_kernel);
    const auto old_commands = parse_family_commands(old_kernel);
    ASSERT_TRUE(new_commands && old_commands);
    EXPECT_EQ(*new_commands, (std::vector<uint32_t>{ETHTOOL_MSG_LINKSTATE_GET, kernel::kMsgPlcaGetCfg, kernel::kMsgPlcaSetCfg}));
    EXPECT_EQ(parse_family_id(new_kernel), kFamily);

    EXPECT_EQ(plca_absence_of(EOPNOTSUPP, *new_commands), PlcaAbsence::phy_without_plca);
    EXPECT_EQ(plca_absence_of(EOPNOTSUPP, *old_commands), PlcaAbsence::kernel_too_old);
    EXPECT_EQ(plca_absence_reason(*plca_absence_of(EOPNOTSUPP, *old_commands)), "PLCA needs kernel 6.3 or later");
    EXPECT_EQ(plca_absence_of(EINVAL, *new_commands), std::nullopt);
    EXPECT_EQ(plca_absence_of(0, *old_commands), std::nullopt);
    EXPECT_FALSE(parse_family_commands(GenlBlob(ETHTOOL_MSG_LINKSTATE_GET_REPLY).done()));
    every_prefix_is_safe(new_kernel, parse_family_commands);
}

TEST(CableTestMessages, NoticeNamesItsInterface)
{
    const auto notice = parse_cable_test_notice(cable_notice(ETHTOOL_A_CABLE_TEST_NTF_STATUS_STARTED, {}, 42));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->ifindex, 42u);
}
