// The host backend's pure parts: mode words against link-modes requests,
// kernel replies (byte blobs laid out as the kernel sends them) against
// status records, errors against statuses, and the grouping of interfaces.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <libmnl/libmnl.h>
#include <linux/can/netlink.h>
#include <linux/ethtool.h>
#include <linux/ethtool_netlink.h>
#include <linux/genetlink.h>
#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>

#include "config/config_parser.h"
#include "devices/host/driver_info.h"
#include "devices/host/ethtool_messages.h"
#include "devices/host/host_inventory.h"
#include "devices/host/kernel_constants.h"
#include "devices/host/kernel_errors.h"
#include "devices/host/link_mode_mapping.h"
#include "devices/host/netlink_ack.h"
#include "devices/host/netlink_builder.h"
#include "devices/host/rtnl_link_messages.h"

namespace {

// Exercises the backend's conversions on messages built in memory, so no kernel interface or
// socket is needed. Mode words go through request_for_word and build_linkmodes_set to bytes, are
// parsed again, and must read back as a word; replies laid out by Blob go through the parsers into
// link records and status records. Further tests feed the parsers cut or contradictory lengths,
// fill NetlinkBuilder past its limits, and check acknowledgements and error mapping. The last ones
// arrange interface records into devices and parse the configuration that selects them. The tests
// share only constants, so their order does not matter.
constexpr uint16_t k10 = TW_ETH_LINK_MODE_10MBIT, k100 = TW_ETH_LINK_MODE_100MBIT, k1000 = TW_ETH_LINK_MODE_1000MBIT;
constexpr uint16_t kFull = TW_ETH_LINK_MODE_DUPLEX_FULL, kHalf = TW_ETH_LINK_MODE_DUPLEX_HALF;
// Both role bits together leave the role open. With auto-negotiation on a port that has a role
// setting this is written as "follower preferred"; on a port without one, both bits are what the
// settings read back as.
constexpr uint16_t kLeader = TW_ETH_LINK_MODE_LEADER, kFollower = TW_ETH_LINK_MODE_FOLLOWER;
constexpr uint16_t kAneg = TW_ETH_LINK_MODE_ANEG, kPrefer = TW_ETH_LINK_MODE_PREFER;

// Builds a set from ethtool link mode bit numbers; naming a number twice changes nothing.
LinkModeBits bits(std::initializer_list<unsigned> indices)
{
    LinkModeBits set;
    for (unsigned index : indices)
        set[index] = true;
    return set;
}

// A 100/1000BASE-T1 PHY that negotiates, and a 100BASE-T1 one that does not
// (as the kernel's LAN87xx driver names it: 10BASE-T1L beside 100BASE-T1).
const LinkModeBits kT1Modes = bits({ETHTOOL_LINK_MODE_100baseT1_Full_BIT, ETHTOOL_LINK_MODE_1000baseT1_Full_BIT});
const LinkModeBits kT1AnegPhy = kT1Modes | bits({ETHTOOL_LINK_MODE_Autoneg_BIT});
const LinkModeBits kT1NoAnegModes = bits({ETHTOOL_LINK_MODE_100baseT1_Full_BIT, ETHTOOL_LINK_MODE_10baseT1L_Full_BIT,
                                          ETHTOOL_LINK_MODE_TP_BIT});
const LinkModeBits kT1SModes = bits({kernel::kLinkMode10baseT1SFull, kernel::kLinkMode10baseT1SHalf,
                                     kernel::kLinkMode10baseT1SP2mpHalf});
const LinkModeBits kBaseTModes =
    bits({ETHTOOL_LINK_MODE_10baseT_Half_BIT, ETHTOOL_LINK_MODE_10baseT_Full_BIT, ETHTOOL_LINK_MODE_100baseT_Half_BIT,
          ETHTOOL_LINK_MODE_100baseT_Full_BIT, ETHTOOL_LINK_MODE_1000baseT_Full_BIT,
          ETHTOOL_LINK_MODE_Autoneg_BIT, ETHTOOL_LINK_MODE_TP_BIT});

// A message laid out as the kernel writes it, through libmnl's primitives.
struct Blob {
    // Zeroed and far larger than the messages built here, because libmnl's put functions used
    // below do not check for room.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8192, 0);
    // Points into the heap storage of `bytes`. Moving a Blob, as when the factories return one,
    // keeps that storage and the pointer valid; a copy would still point into the original's
    // buffer.
    nlmsghdr *header = nullptr;

    // Starts a generic netlink message: the netlink header, then the family header with the
    // command. Both must come before the first attribute, since attributes are appended at the
    // current end of the message.
    static Blob genl(uint8_t command)
    {
        Blob blob;
        blob.header = mnl_nlmsg_put_header(blob.bytes.data());
        blob.header->nlmsg_type = 30;  // whatever number the family got
        auto *genl = static_cast<genlmsghdr *>(mnl_nlmsg_put_extra_header(blob.header, sizeof(genlmsghdr)));
        genl->cmd = command;
        return blob;
    }
    // Starts an rtnetlink link message, whose fixed part is an ifinfomsg where generic netlink has
    // its family header. Attributes are appended to the returned Blob.
    static Blob link(uint16_t hardware_type, uint32_t flags, int index)
    {
        Blob blob;
        blob.header = mnl_nlmsg_put_header(blob.bytes.data());
        blob.header->nlmsg_type = RTM_NEWLINK;
        auto *info = static_cast<ifinfomsg *>(mnl_nlmsg_put_extra_header(blob.header, sizeof(ifinfomsg)));
        info->ifi_type = hardware_type;
        info->ifi_flags = flags;
        info->ifi_index = index;
        return blob;
    }
    // The nest that names the interface in an ethtool message. Its attribute number is a parameter
    // because each message type defines its own.
    void header_nest(uint16_t type)
    {
        nlattr *nest = mnl_attr_nest_start(header, type);
        mnl_attr_put_u32(header, ETHTOOL_A_HEADER_DEV_INDEX, 7);
        mnl_attr_put_strz(header, ETHTOOL_A_HEADER_DEV_NAME, "t1-0");
        mnl_attr_nest_end(header, nest);
    }
    // A compact bit set: size, value words, mask words.
    void compact_bitset(uint16_t type, const LinkModeBits &value, const LinkModeBits &mask)
    {
        nlattr *nest = mnl_attr_nest_start(header, type);
        // 102 bits need four 32-bit words, as three hold only 96. Bit 67, for example, goes to
        // word 67 / 32 = 2 at position 67 % 32 = 3. The loops stop at 102, so the unused top bits
        // of the last word stay zero.
        mnl_attr_put_u32(header, ETHTOOL_A_BITSET_SIZE, 102);
        uint32_t words[4] = {};
        for (size_t bit = 0; bit < 102; ++bit)
            if (value[bit])
                words[bit / 32] |= 1u << (bit % 32);
        mnl_attr_put(header, ETHTOOL_A_BITSET_VALUE, sizeof words, words);
        // The same array is used for the mask, so the value's bits must be cleared first or they
        // would show up as mask bits too.
        std::memset(words, 0, sizeof words);
        for (size_t bit = 0; bit < 102; ++bit)
            if (mask[bit])
                words[bit / 32] |= 1u << (bit % 32);
        mnl_attr_put(header, ETHTOOL_A_BITSET_MASK, sizeof words, words);
        mnl_attr_nest_end(header, nest);
    }
    // Copies just the bytes the header counts and leaves the Blob unchanged, so a caller may call
    // it twice, once for the message and once for its size.
    NetlinkMessage done() const { return NetlinkMessage(bytes.begin(), bytes.begin() + header->nlmsg_len); }
};

NetlinkMessage linkmodes_reply(bool autoneg, const LinkModeBits &advertised, const LinkModeBits &supported,
                               uint32_t speed, uint8_t duplex, uint8_t leader_config, uint8_t leader_state)
{
    Blob blob = Blob::genl(ETHTOOL_MSG_LINKMODES_GET_REPLY);
    blob.header_nest(ETHTOOL_A_LINKMODES_HEADER);
    mnl_attr_put_u8(blob.header, ETHTOOL_A_LINKMODES_AUTONEG, autoneg);
    // In a link-modes reply the value holds the advertised modes and the mask the supported ones,
    // and parse_linkmodes hands them out under those names.
    blob.compact_bitset(ETHTOOL_A_LINKMODES_OURS, advertised, supported);
    mnl_attr_put_u32(blob.header, ETHTOOL_A_LINKMODES_SPEED, speed);
    mnl_attr_put_u8(blob.header, ETHTOOL_A_LINKMODES_DUPLEX, duplex);
    // A configuration of 0 stands for an interface without a leader/follower setting: both role
    // attributes are then left out, not sent as zero.
    if (leader_config) {
        mnl_attr_put_u8(blob.header, ETHTOOL_A_LINKMODES_MASTER_SLAVE_CFG, leader_config);
        mnl_attr_put_u8(blob.header, ETHTOOL_A_LINKMODES_MASTER_SLAVE_STATE, leader_state);
    }
    mnl_attr_put_u32(blob.header, ETHTOOL_A_LINKMODES_LANES, 1);  // one the backend ignores
    return blob.done();
}

NetlinkMessage linkstate_reply(bool link)
{
    Blob blob = Blob::genl(ETHTOOL_MSG_LINKSTATE_GET_REPLY);
    blob.header_nest(ETHTOOL_A_LINKSTATE_HEADER);
    mnl_attr_put_u8(blob.header, ETHTOOL_A_LINKSTATE_LINK, link);
    // An attribute beside the link state, which these tests do not check; it shows that its
    // presence does not disturb the parser.
    mnl_attr_put_u32(blob.header, ETHTOOL_A_LINKSTATE_SQI, 5);
    return blob.done();
}

// ---- mode word -> link-modes write -> the kernel's settings -> word ----

struct WordCase {
    const char *name;
    Ttw_interface_type type;
    LinkModeBits supported;
    uint8_t leader_config_now;  // 0: the interface has no leader/follower setting
    uint16_t word;
    // For a status other than success the fields below are fillers: the test stops after comparing
    // the status.
    Ttw_status status;
    // The write, when accepted:
    bool autoneg;
    LinkModeBits advertise;
    uint32_t speed;
    uint8_t duplex;
    // Empty means the write must carry no role attribute, as for a port that has no role setting.
    std::optional<uint8_t> leader_config;
    // This can differ from `word`, since the settings cannot express every word. A fixed 1000 with
    // "follower preferred" is written as a forced follower and so reads back without the prefer
    // bit.
    uint16_t read_back;  // the word the written settings read as
};

const WordCase kWordCases[] = {
    {"t1 aneg both speeds free", TW_INTERFACE_T1, kT1AnegPhy, MASTER_SLAVE_CFG_MASTER_FORCE,
     kAneg | k100 | k1000 | kFull | kLeader | kFollower, TW_STATUS_SUCCESS, true, kT1Modes, 0, 0,
     MASTER_SLAVE_CFG_SLAVE_PREFERRED, kAneg | k100 | k1000 | kFull | kFollower | kPrefer},
    {"t1 aneg 1000 leader preferred", TW_INTERFACE_T1, kT1AnegPhy, MASTER_SLAVE_CFG_SLAVE_PREFERRED,
     kAneg | k1000 | kFull | TW_ETH_LINK_MODE_LEADER_PREFERRED, TW_STATUS_SUCCESS, true,
     bits({ETHTOOL_LINK_MODE_1000baseT1_Full_BIT}), 0, 0, MASTER_SLAVE_CFG_MASTER_PREFERRED,
     kAneg | k1000 | kFull | TW_ETH_LINK_MODE_LEADER_PREFERRED},
    {"t1 aneg 100 forced follower", TW_INTERFACE_T1, kT1AnegPhy, MASTER_SLAVE_CFG_SLAVE_PREFERRED,
     kAneg | k100 | kFull | kFollower, TW_STATUS_SUCCESS, true, bits({ETHTOOL_LINK_MODE_100baseT1_Full_BIT}), 0, 0,
     MASTER_SLAVE_CFG_SLAVE_FORCE, kAneg | k100 | kFull | kFollower},
    {"t1 fixed 100 leader", TW_INTERFACE_T1, kT1Modes, MASTER_SLAVE_CFG_SLAVE_PREFERRED, k100 | kFull | kLeader,
     TW_STATUS_SUCCESS, false, {}, 100, DUPLEX_FULL, MASTER_SLAVE_CFG_MASTER_FORCE, k100 | kFull | kLeader},
    {"t1 fixed with prefer is still forced", TW_INTERFACE_T1, kT1Modes, MASTER_SLAVE_CFG_SLAVE_PREFERRED,
     k1000 | kFull | TW_ETH_LINK_MODE_FOLLOWER_PREFERRED, TW_STATUS_SUCCESS, false, {}, 1000, DUPLEX_FULL,
     MASTER_SLAVE_CFG_SLAVE_FORCE, k1000 | kFull | kFollower},
    {"t1 speed the phy lacks", TW_INTERFACE_T1, bits({ETHTOOL_LINK_MODE_100baseT1_Full_BIT}),
     MASTER_SLAVE_CFG_SLAVE_PREFERRED, kAneg | k1000 | kFull | kLeader, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false, {}, 0, 0, std::nullopt, 0},
    {"t1 10 Mbit/s", TW_INTERFACE_T1, kT1Modes, 0, kAneg | k10 | kLeader, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false, {}, 0, 0, std::nullopt, 0},
    {"t1s aneg full only", TW_INTERFACE_T1S, kT1SModes, 0, kAneg | k10 | kFull | kLeader | kFollower, TW_STATUS_SUCCESS,
     true, bits({kernel::kLinkMode10baseT1SFull}), 0, 0, std::nullopt, kAneg | k10 | kFull | kLeader | kFollower},
    {"t1s aneg half and full", TW_INTERFACE_T1S, kT1SModes, 0, kAneg | k10 | kFull | kHalf | kLeader,
     TW_STATUS_SUCCESS, true, kT1SModes, 0, 0, std::nullopt, kAneg | k10 | kFull | kHalf | kLeader | kFollower},
    {"t1s fixed half", TW_INTERFACE_T1S, kT1SModes, 0, k10 | kHalf | kLeader, TW_STATUS_SUCCESS, false, {}, 10,
     DUPLEX_HALF, std::nullopt, k10 | kHalf | kLeader | kFollower},
    {"base-t aneg 10/100 without roles setting", TW_INTERFACE_T, kBaseTModes, 0,
     kAneg | k10 | k100 | kFull | kLeader | kFollower, TW_STATUS_SUCCESS, true,
     bits({ETHTOOL_LINK_MODE_10baseT_Full_BIT, ETHTOOL_LINK_MODE_100baseT_Full_BIT}), 0, 0, std::nullopt,
     kAneg | k10 | k100 | kFull | kLeader | kFollower},
    {"base-t aneg 1000 forced leader", TW_INTERFACE_T, kBaseTModes, MASTER_SLAVE_CFG_MASTER_PREFERRED,
     kAneg | k1000 | kFull | kLeader, TW_STATUS_SUCCESS, true, bits({ETHTOOL_LINK_MODE_1000baseT_Full_BIT}), 0, 0,
     MASTER_SLAVE_CFG_MASTER_FORCE, kAneg | k1000 | kFull | kLeader},
    {"base-t naming no modes takes no aneg word", TW_INTERFACE_T, {}, 0, kAneg | k100 | kFull | kLeader,
     TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false, {}, 0, 0, std::nullopt, 0},
    {"base-t naming no modes takes no fixed word", TW_INTERFACE_T, {}, 0, k100 | kFull | kLeader,
     TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false, {}, 0, 0, std::nullopt, 0},
    {"t1 fixed speed the phy lacks", TW_INTERFACE_T1, bits({ETHTOOL_LINK_MODE_100baseT1_Full_BIT}),
     MASTER_SLAVE_CFG_SLAVE_PREFERRED, k1000 | kFull | kLeader, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false,
     {}, 0, 0, std::nullopt, 0},
    {"t1s fixed full on a half-duplex-only port", TW_INTERFACE_T1S, bits({kernel::kLinkMode10baseT1SP2mpHalf}), 0,
     k10 | kFull | kLeader, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false, {}, 0, 0, std::nullopt, 0},
    {"t1 role reported unknown is written", TW_INTERFACE_T1, kT1Modes, MASTER_SLAVE_CFG_UNKNOWN, k100 | kFull | kLeader,
     TW_STATUS_SUCCESS, false, {}, 100, DUPLEX_FULL, MASTER_SLAVE_CFG_MASTER_FORCE, k100 | kFull | kLeader},
    {"base-t fixed 100 half", TW_INTERFACE_T, kBaseTModes, 0, k100 | kHalf | kFollower, TW_STATUS_SUCCESS, false, {},
     100, DUPLEX_HALF, std::nullopt, k100 | kHalf | kLeader | kFollower},
    {"unnamed bit", TW_INTERFACE_T1, kT1Modes, 0, kAneg | k100 | kLeader | 0x8000, TW_STATUS_INVALID_ARGUMENT, false, {}, 0, 0, std::nullopt, 0},
    {"fixed with two speeds", TW_INTERFACE_T1, kT1Modes, 0, k100 | k1000 | kLeader, TW_STATUS_INVALID_COMBINATION, false, {}, 0, 0, std::nullopt, 0},
    {"can interface", TW_INTERFACE_CAN_FD, {}, 0, kAneg | k100 | kLeader, TW_STATUS_INVALID_INTERFACE, false, {}, 0, 0, std::nullopt, 0},
    // A 100BASE-T1 PHY without auto-negotiation runs forced roles only: a
    // free or preferred role would halt it, auto-negotiation it never runs.
    {"t1 no aneg: free role refused", TW_INTERFACE_T1, kT1NoAnegModes, MASTER_SLAVE_CFG_MASTER_FORCE,
     kAneg | k100 | kFull | kLeader | kFollower, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false, {}, 0, 0,
     std::nullopt, 0},
    {"t1 no aneg: preferred role refused", TW_INTERFACE_T1, kT1NoAnegModes, MASTER_SLAVE_CFG_MASTER_FORCE,
     kAneg | k100 | kFull | TW_ETH_LINK_MODE_FOLLOWER_PREFERRED, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false,
     {}, 0, 0, std::nullopt, 0},
    {"t1 no aneg: aneg with one role refused", TW_INTERFACE_T1, kT1NoAnegModes, MASTER_SLAVE_CFG_MASTER_FORCE,
     kAneg | k100 | kFull | kLeader, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false, {}, 0, 0, std::nullopt, 0},
    {"t1 no aneg: fixed follower taken", TW_INTERFACE_T1, kT1NoAnegModes, MASTER_SLAVE_CFG_MASTER_FORCE,
     k100 | kFull | kFollower, TW_STATUS_SUCCESS, false, {}, 100, DUPLEX_FULL, MASTER_SLAVE_CFG_SLAVE_FORCE,
     k100 | kFull | kFollower},
    {"t1 reporting no role setting (never up) refused", TW_INTERFACE_T1, kT1NoAnegModes, 0, k100 | kFull | kLeader,
     TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, false, {}, 0, 0, std::nullopt, 0},
    {"base-t aneg keeps a preferred role", TW_INTERFACE_T, kBaseTModes, MASTER_SLAVE_CFG_SLAVE_PREFERRED,
     kAneg | k1000 | kFull | TW_ETH_LINK_MODE_LEADER_PREFERRED, TW_STATUS_SUCCESS, true,
     bits({ETHTOOL_LINK_MODE_1000baseT_Full_BIT}), 0, 0, MASTER_SLAVE_CFG_MASTER_PREFERRED,
     kAneg | k1000 | kFull | TW_ETH_LINK_MODE_LEADER_PREFERRED},
};

// Instantiated under the prefix "Words", so its suite is named Words/WordToRequest. The plain
// TESTs that use the name WordToRequest form a separate suite and may have another fixture class.
class WordToRequest : public testing::TestWithParam<WordCase> {};

// Follows one word through the whole cycle: to a request, to bytes, to the settings a kernel would
// then hold, and back to a word. A refused word ends at the status.
TEST_P(WordToRequest, BuildsTheWriteAndReadsBack)
{
    const WordCase &c = GetParam();
    // The request depends on the port as it is now: its supported modes limit the word, and its
    // role setting decides whether a role can be written at all.
    LinkModesInfo now;
    now.supported = c.supported;
    now.leader_config = c.leader_config_now;
    LinkModesRequest request;
    ASSERT_EQ(request_for_word(c.type, c.word, now, request), c.status);
    if (c.status != TW_STATUS_SUCCESS)
        return;
    EXPECT_EQ(request.autoneg, c.autoneg);
    EXPECT_EQ(request.advertise, c.advertise);
    EXPECT_EQ(request.speed, c.speed);
    EXPECT_EQ(request.duplex, c.duplex);
    EXPECT_EQ(request.leader_config, c.leader_config);

    // The bytes of the write carry exactly these attributes.
    const NetlinkMessage bytes = build_linkmodes_set(30, 7, request);
    // The reply parser can read the request too, because ethtool netlink uses the same attributes
    // for setting link modes as for reporting them.
    const auto sent = parse_linkmodes(bytes);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->autoneg, c.autoneg);
    if (c.autoneg) {
        EXPECT_EQ(sent->advertised, c.advertise);
        // In a write the bit set's mask lists the bits to change, and the parser returns that mask
        // as `supported`. A mask that included the pause bit would switch off pause advertisement,
        // as the value leaves it clear.
        EXPECT_EQ(sent->supported, request.advertise_mask);  // only the medium's speed modes change
        EXPECT_FALSE(sent->supported[ETHTOOL_LINK_MODE_Pause_BIT]);
    } else {
        EXPECT_EQ(sent->speed, c.speed);
        EXPECT_EQ(sent->duplex, c.duplex);
    }
    // A message without the role attribute parses as UNSUPPORTED, so this also proves that no role
    // was sent when none was expected.
    EXPECT_EQ(sent->leader_config, c.leader_config.value_or(MASTER_SLAVE_CFG_UNSUPPORTED));

    // The kernel as it stands after taking the write reads back as the word.
    LinkModesInfo after = now;
    // Models a kernel that takes the write: fields the request carries are replaced and the others
    // keep their value. Auto-negotiation leaves speed and duplex as they were, and a fixed mode
    // leaves the advertised modes.
    after.autoneg = request.autoneg;
    after.advertised = request.autoneg ? request.advertise : now.advertised;
    after.speed = request.autoneg ? now.speed : request.speed;
    after.duplex = request.autoneg ? now.duplex : request.duplex;
    after.leader_config = request.leader_config.value_or(now.leader_config);
    EXPECT_TRUE(request_taken(request, after));
    EXPECT_EQ(configured_word(c.type, after), c.read_back);
    // A kernel that dropped the role (or a speed) did not take it.
    if (request.leader_config) {
        // Picks a forced role that differs from the requested one in each case: forced follower
        // when forced leader was asked for, forced leader otherwise. request_taken must notice the
        // role even though all else matches.
        LinkModesInfo dropped = after;
        dropped.leader_config = *request.leader_config == MASTER_SLAVE_CFG_MASTER_FORCE ? MASTER_SLAVE_CFG_SLAVE_FORCE
                                                                                      : MASTER_SLAVE_CFG_MASTER_FORCE;
        EXPECT_FALSE(request_taken(request, dropped));
    }
}

INSTANTIATE_TEST_SUITE_P(Words, WordToRequest, testing::ValuesIn(kWordCases),
                         [](const testing::TestParamInfo<WordCase> &info) {
                             // googletest accepts only letters, digits and underscores in a
                             // parameter name, so "t1 10 Mbit/s" becomes t1_10_Mbit_s. Two case
                             // names that differ only in punctuation would collide.
                             std::string name = info.param.name;
                             // The cast below matters because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(WordToRequest, RefusalsSayWhyInWords)
{
    const struct {
        const char *name;
        LinkModeBits supported;
        uint8_t leader_config;
        uint16_t word;
        const char *reason;
    } cases[] = {
        {"aneg on a 100BASE-T1 PHY without it", kT1NoAnegModes, MASTER_SLAVE_CFG_MASTER_FORCE,
         kAneg | k100 | kFull | kLeader | kFollower,
         "this 100BASE-T1 PHY has no auto-negotiation: choose one role, e.g. fixed 100 leader"},
        {"a 100/1000BASE-T1 PHY without it", kT1Modes, MASTER_SLAVE_CFG_SLAVE_FORCE,
         kAneg | k1000 | kFull | TW_ETH_LINK_MODE_LEADER_PREFERRED,
         "this 100/1000BASE-T1 PHY has no auto-negotiation: choose one role, e.g. fixed 100 leader"},
        {"a port never up", kT1NoAnegModes, 0, k100 | kFull | kLeader,
         "the kernel reports no leader/follower setting for this port yet (it has not been up since the machine "
         "started): bring the interface up and set the mode again"},
        {"a speed the PHY lacks", kT1NoAnegModes, MASTER_SLAVE_CFG_MASTER_FORCE, k1000 | kFull | kLeader,
         "the interface does not support those speeds"},
    };
    for (const auto &c : cases) {
        LinkModesInfo now;
        now.supported = c.supported;
        now.leader_config = c.leader_config;
        LinkModesRequest request;
        EXPECT_EQ(request_for_word(TW_INTERFACE_T1, c.word, now, request), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE)
            << c.name;
        EXPECT_EQ(word_refusal_reason(TW_INTERFACE_T1, c.word, now), c.reason) << c.name;
    }
}

// The role the kernel reports lags a write until the PHY's next poll: only a
// write whose role alone is still the old one is worth waiting for.
TEST(WordToRequest, OnlyALaggingRoleIsWaitedFor)
{
    LinkModesInfo now;
    now.supported = kT1NoAnegModes;
    now.leader_config = MASTER_SLAVE_CFG_MASTER_FORCE;
    LinkModesRequest request;
    ASSERT_EQ(request_for_word(TW_INTERFACE_T1, k100 | kFull | kFollower, now, request), TW_STATUS_SUCCESS);
    LinkModesInfo after = now;
    after.speed = 100;
    after.duplex = DUPLEX_FULL;
    EXPECT_TRUE(only_role_pending(request, after));
    after.leader_config = MASTER_SLAVE_CFG_SLAVE_FORCE;
    EXPECT_FALSE(only_role_pending(request, after)) << "the role is there";
    after.leader_config = MASTER_SLAVE_CFG_MASTER_FORCE;
    after.autoneg = true;
    EXPECT_FALSE(only_role_pending(request, after)) << "more than the role differs";
}

TEST(WordToRequest, RestoringPutsTheOldSettingsBack)
{
    LinkModesInfo before;
    before.autoneg = true;
    before.supported = kT1AnegPhy;
    before.advertised = kT1Modes | bits({ETHTOOL_LINK_MODE_Pause_BIT});
    before.leader_config = MASTER_SLAVE_CFG_MASTER_PREFERRED;
    const LinkModesRequest restore = request_restoring(TW_INTERFACE_T1, before, 0);
    EXPECT_TRUE(request_taken(restore, before));
    EXPECT_FALSE(restore.advertise_mask[ETHTOOL_LINK_MODE_Pause_BIT]);
    EXPECT_EQ(restore.leader_config, MASTER_SLAVE_CFG_MASTER_PREFERRED);

    // Fixed settings come back with the advertised modes the write changed,
    // and a role the kernel calls unknown is left alone.
    before.autoneg = false;
    before.advertised = bits({ETHTOOL_LINK_MODE_100baseT1_Full_BIT});
    before.speed = 100;
    before.duplex = DUPLEX_FULL;
    before.leader_config = MASTER_SLAVE_CFG_UNKNOWN;
    const auto sent = parse_linkmodes(build_linkmodes_set(30, 7, request_restoring(TW_INTERFACE_T1, before, 0)));
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->autoneg);
    EXPECT_EQ(sent->speed, 100u);
    EXPECT_EQ(sent->duplex, DUPLEX_FULL);
    EXPECT_EQ(sent->advertised, before.advertised);
    EXPECT_EQ(sent->supported, kT1Modes);  // the mask: the medium's modes
    EXPECT_EQ(sent->leader_config, MASTER_SLAVE_CFG_UNSUPPORTED);
}

// A halted 100BASE-T1 PHY reads back the preferred role that halted it: that
// never goes back to a PHY without auto-negotiation, where it would halt it
// again; a PHY that negotiates gets it back.
TEST(WordToRequest, RestoringSendsNoPreferredRoleToAPhyWithoutAneg)
{
    LinkModesInfo before;
    before.supported = kT1NoAnegModes;
    before.speed = 100;
    before.duplex = DUPLEX_FULL;
    before.leader_config = MASTER_SLAVE_CFG_SLAVE_PREFERRED;
    EXPECT_EQ(request_restoring(TW_INTERFACE_T1, before, 0).leader_config, std::nullopt);
    before.leader_config = MASTER_SLAVE_CFG_MASTER_FORCE;
    EXPECT_EQ(request_restoring(TW_INTERFACE_T1, before, 0).leader_config, MASTER_SLAVE_CFG_MASTER_FORCE);
    before.supported = kT1AnegPhy;
    before.leader_config = MASTER_SLAVE_CFG_SLAVE_PREFERRED;
    EXPECT_EQ(request_restoring(TW_INTERFACE_T1, before, 0).leader_config, MASTER_SLAVE_CFG_SLAVE_PREFERRED);
}

// A real driver reports a fixed mode's speed and duplex only while the link is
// up; while it is down or restarting (right after every write) it has neither.
TEST(WordToRequest, AFixedModeIsJudgedByWhatTheDriverReports)
{
    LinkModesInfo now;
    now.supported = kBaseTModes;
    LinkModesRequest request;
    // Made once and judged against each reported state below; only the state changes between the
    // cases.
    ASSERT_EQ(request_for_word(TW_INTERFACE_T, k100 | kFull | kLeader, now, request), TW_STATUS_SUCCESS);
    // SPEED_UNKNOWN is -1 while the speed field is unsigned, so the comparison value has to be its
    // 32-bit conversion, 0xFFFFFFFF.
    constexpr uint32_t kNoSpeed = static_cast<uint32_t>(SPEED_UNKNOWN);
    // A missing speed or duplex does not count against the request, but a reported one that
    // differs does: 1000 for the requested 100 means it was not taken. Auto-negotiation switched
    // on is a refusal in itself, even with no speed known.
    const struct {
        const char *kernel;
        bool autoneg;
        uint32_t speed;
        uint8_t duplex;
        bool taken;
    } cases[] = {
        {"link down or restarting", false, kNoSpeed, DUPLEX_UNKNOWN, true},
        {"no speed at all", false, 0, DUPLEX_UNKNOWN, true},
        {"link up as asked", false, 100, DUPLEX_FULL, true},
        {"runs on at its own speed", false, 1000, DUPLEX_FULL, false},
        {"half duplex", false, 100, DUPLEX_HALF, false},
        {"turned it into auto-negotiation", true, kNoSpeed, DUPLEX_UNKNOWN, false},
    };
    for (const auto &c : cases) {
        LinkModesInfo after = now;
        after.autoneg = c.autoneg;
        after.speed = c.speed;
        after.duplex = c.duplex;
        EXPECT_EQ(request_taken(request, after), c.taken) << c.kernel;
    }
}

// Putting a fixed mode back while its link is down: the speed and duplex the
// driver does not report are the served word's, when that is a fixed word.
TEST(WordToRequest, RestoringAFixedModeWithTheLinkDown)
{
    LinkModesInfo before;
    before.supported = kBaseTModes;
    // Both unknown, as with the link down, so the old fixed mode cannot be rebuilt from the
    // driver's report alone. The served word 10, half, leader supplies speed 10 and DUPLEX_HALF.
    before.speed = SPEED_UNKNOWN;
    before.duplex = DUPLEX_UNKNOWN;
    const LinkModesRequest restore = request_restoring(TW_INTERFACE_T, before, k10 | kHalf | kLeader);
    EXPECT_FALSE(restore.autoneg);
    EXPECT_EQ(restore.speed, 10u);
    EXPECT_EQ(restore.duplex, DUPLEX_HALF);
    // A served word that is no fixed word knows no better.
    EXPECT_EQ(request_restoring(TW_INTERFACE_T, before, kAneg | k100 | kFull | kLeader).speed,
              static_cast<uint32_t>(SPEED_UNKNOWN));
    // A speed the driver reports is kept as it is.
    before.speed = 100;
    before.duplex = DUPLEX_FULL;
    // The word says 10 and the driver 100: the reported value wins, and the word only fills gaps.
    EXPECT_EQ(request_restoring(TW_INTERFACE_T, before, k10 | kHalf | kLeader).speed, 100u);
}

// ---- kernel replies -> status records ----

struct ReplyCase {
    const char *name;
    NetlinkMessage modes;
    NetlinkMessage state;
    Ttw_interface_type type;
    Ttw_interface_status expected;
};

// Builds an expected Ethernet record. It starts from an empty one because the test compares whole
// records byte by byte, so fields not set here count as well.
Ttw_interface_status eth(Ttw_interface_type type, Ttw_eth_link_state state, uint16_t mode)
{
    Ttw_interface_status status{};
    status.type_ = type;
    status.phy_interface.eth.link_state = state;
    status.phy_interface.eth.link_mode = mode;
    return status;
}

TEST(KernelReplies, BecomeStatusRecords)
{
    const ReplyCase cases[] = {
        {"t1 up, negotiated 1000 as leader",
         linkmodes_reply(true, kT1Modes, kT1Modes, 1000, DUPLEX_FULL, MASTER_SLAVE_CFG_SLAVE_PREFERRED,
                         MASTER_SLAVE_STATE_MASTER),
         linkstate_reply(true), TW_INTERFACE_T1, eth(TW_INTERFACE_T1, TW_ETH_LINK_STATE_UP, kAneg | k1000 | kFull | kLeader)},
        {"t1 up, fixed 100 as follower",
         linkmodes_reply(false, {}, kT1Modes, 100, DUPLEX_FULL, MASTER_SLAVE_CFG_SLAVE_FORCE, MASTER_SLAVE_STATE_SLAVE),
         linkstate_reply(true), TW_INTERFACE_T1, eth(TW_INTERFACE_T1, TW_ETH_LINK_STATE_UP, k100 | kFull | kFollower)},
        {"t1 up, a driver without a role state runs its forced role",
         linkmodes_reply(false, {}, kT1NoAnegModes, 100, DUPLEX_FULL, MASTER_SLAVE_CFG_MASTER_FORCE, 0),
         linkstate_reply(true), TW_INTERFACE_T1, eth(TW_INTERFACE_T1, TW_ETH_LINK_STATE_UP, k100 | kFull | kLeader)},
        {"t1 down reports no running mode",
         linkmodes_reply(true, kT1Modes, kT1Modes, SPEED_UNKNOWN, DUPLEX_UNKNOWN, MASTER_SLAVE_CFG_SLAVE_PREFERRED,
                         MASTER_SLAVE_STATE_UNKNOWN),
         linkstate_reply(false), TW_INTERFACE_T1, eth(TW_INTERFACE_T1, TW_ETH_LINK_STATE_DOWN, 0)},
        {"t1s up half duplex",
         linkmodes_reply(true, kT1SModes, kT1SModes, 10, DUPLEX_HALF, 0, 0), linkstate_reply(true), TW_INTERFACE_T1S,
         eth(TW_INTERFACE_T1S, TW_ETH_LINK_STATE_UP, kAneg | k10 | kHalf)},
        {"a speed the word cannot name keeps only the duplex",
         linkmodes_reply(false, {}, {}, 10000, DUPLEX_FULL, 0, 0), linkstate_reply(true), TW_INTERFACE_T,
         eth(TW_INTERFACE_T, TW_ETH_LINK_STATE_UP, kFull)},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto modes = parse_linkmodes(c.modes);
        const auto up = parse_linkstate(c.state);
        ASSERT_TRUE(modes && up);
        EXPECT_EQ(ethernet_type_of(modes->supported), c.type);
        const Ttw_interface_status status = interface_status_record(c.type, *up, running_word(*modes, *up));
        EXPECT_EQ(std::memcmp(&status, &c.expected, sizeof status), 0)
            << "link_mode 0x" << std::hex << status.phy_interface.eth.link_mode;
    }
}

TEST(KernelReplies, VerboseBitSetsReadLikeCompactOnes)
{
    Blob blob = Blob::genl(ETHTOOL_MSG_LINKMODES_GET_REPLY);
    blob.header_nest(ETHTOOL_A_LINKMODES_HEADER);
    nlattr *ours = mnl_attr_nest_start(blob.header, ETHTOOL_A_LINKMODES_OURS);
    mnl_attr_put_u32(blob.header, ETHTOOL_A_BITSET_SIZE, 102);
    // The verbose form lists bits one by one in place of value and mask words. Being listed puts a
    // bit in the mask, so it is supported; it is advertised only if its entry also has the value
    // attribute.
    nlattr *list = mnl_attr_nest_start(blob.header, ETHTOOL_A_BITSET_BITS);
    for (const auto &[index, set] : {std::pair{kernel::kLinkMode10baseT1SFull, true},
                                     std::pair{kernel::kLinkMode10baseT1SHalf, false}}) {
        nlattr *bit = mnl_attr_nest_start(blob.header, ETHTOOL_A_BITSET_BITS_BIT);
        mnl_attr_put_u32(blob.header, ETHTOOL_A_BITSET_BIT_INDEX, index);
        mnl_attr_put_strz(blob.header, ETHTOOL_A_BITSET_BIT_NAME, "10baseT1S");
        // A flag attribute: it has no payload, and its presence alone means "set".
        if (set)
            mnl_attr_put(blob.header, ETHTOOL_A_BITSET_BIT_VALUE, 0, nullptr);
        mnl_attr_nest_end(blob.header, bit);
    }
    mnl_attr_nest_end(blob.header, list);
    mnl_attr_nest_end(blob.header, ours);
    const auto modes = parse_linkmodes(blob.done());
    ASSERT_TRUE(modes);
    EXPECT_EQ(modes->advertised, bits({kernel::kLinkMode10baseT1SFull}));
    EXPECT_EQ(modes->supported, bits({kernel::kLinkMode10baseT1SFull, kernel::kLinkMode10baseT1SHalf}));
    EXPECT_EQ(ethernet_type_of(modes->supported), TW_INTERFACE_T1S);
}

TEST(KernelReplies, TruncatedOrForeignMessagesAreRefused)
{
    const NetlinkMessage whole = linkmodes_reply(true, kT1Modes, kT1Modes, 1000, DUPLEX_FULL, 0, 0);
    // Nothing at all, less than the length field, a bare header, and one byte short. From the bare
    // header on, the header still claims the full length, so a parser must compare that claim with
    // the bytes it was given.
    for (size_t size : {size_t{0}, size_t{3}, sizeof(nlmsghdr), whole.size() - 1}) {
        // An exact-size copy, so a read past the end shows under the sanitizers.
        const NetlinkMessage cut(whole.begin(), whole.begin() + static_cast<long>(size));
        EXPECT_FALSE(parse_linkmodes(cut)) << size;
        EXPECT_FALSE(parse_link_message(cut)) << size;
    }
    EXPECT_FALSE(parse_linkstate(whole));  // a link-modes reply has no link state
    // This message is intact but is no RTM_NEWLINK, so the link parser has to refuse it by its
    // kind.
    EXPECT_FALSE(parse_link_message(whole));
}

// A message whose header claims only its first `length` bytes, handed over
// with exactly those bytes, as a reply cut short would be.
NetlinkMessage cut_to(NetlinkMessage message, size_t length)
{
    // `length` must leave at least the header's length field, which is rewritten below. The
    // message comes by value, so the caller's copy is not changed.
    message.resize(length);
    auto *header = reinterpret_cast<nlmsghdr *>(message.data());
    header->nlmsg_len = static_cast<uint32_t>(length);
    return message;
}

// Multi-byte fields written this way are read in host byte order. The length bytes 22, 0, 0, 0
// mean 22 on a little-endian machine.
NetlinkMessage raw(std::initializer_list<uint8_t> bytes)
{
    return NetlinkMessage(bytes);
}

TEST(KernelReplies, LengthsTheBytesDoNotHoldAreRefused)
{
    // Header 16, family header 4 and a padded attribute of 8 make 28 bytes. Cut to 25, the
    // attribute that starts at 20 still claims 6 bytes and would end at 26, inside its two-byte
    // value.
    Blob family = Blob::genl(CTRL_CMD_NEWFAMILY);
    family.header->nlmsg_type = GENL_ID_CTRL;
    mnl_attr_put_u16(family.header, CTRL_ATTR_FAMILY_ID, 21);
    Blob link = Blob::link(ARPHRD_ETHER, IFF_UP, 3);
    // The attribute starts at 32 and claims 4 + 3 = 7 bytes, so it ends at 39 in a message of 40.
    // Cut to 37, only the first letter of the name is left.
    mnl_attr_put_strz(link.header, IFLA_IFNAME, "lo");

    const struct {
        const char *name;
        NetlinkMessage bytes;
    } cases[] = {
        // Lengths with the top bit set, which a signed comparison takes as short.
        {"held fuzz input, genl", raw({0xf8, 0x00, 0x13, 0xff, 0x00, 0x00, 0x00, 0x11,  //
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x88, 0x00})},
        {"link message", raw({0x00, 0xff, 0xff, 0xff, RTM_NEWLINK, 0x00, 0x00, 0x00,  //
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        // 22 bytes: an attribute header fits the length rounded up, not the message.
        {"attribute header cut by an unaligned length",
         raw({22, 0, 0, 0, GENL_ID_CTRL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
              ETHTOOL_MSG_LINKSTATE_GET_REPLY, 1, 0, 0, 4, 0})},
        // The last attribute runs past the message's end, into where padding would be.
        {"family number cut inside its value", cut_to(family.done(), family.done().size() - 3)},
        {"interface name cut inside its text", cut_to(link.done(), link.done().size() - 3)},
    };
    // Each input goes to all four parsers, since each of them must check lengths before it looks
    // at type or content.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Exact-size copies, so a read past the end shows under the sanitizers.
        EXPECT_FALSE(parse_linkstate(c.bytes));
        EXPECT_FALSE(parse_family_id(c.bytes));
        EXPECT_FALSE(parse_link_message(c.bytes));
        EXPECT_FALSE(parse_linkmodes(c.bytes));
    }
}

TEST(KernelReplies, BitSetValuesCutInsideAWordKeepTheWholeWords)
{
    Blob blob = Blob::genl(ETHTOOL_MSG_LINKMODES_GET_REPLY);
    blob.header_nest(ETHTOOL_A_LINKMODES_HEADER);
    nlattr *ours = mnl_attr_nest_start(blob.header, ETHTOOL_A_LINKMODES_OURS);
    // Announces two words, but the value that follows has only five bytes. The parser must go by
    // the bytes present and not by this size.
    mnl_attr_put_u32(blob.header, ETHTOOL_A_BITSET_SIZE, 64);
    // Only the first word is complete: 0x22 is binary 100010, hence bits 1 and 5. Reading the lone
    // 0xff as part of a second word would add bits 32 to 39.
    const uint8_t value[5] = {0x22, 0, 0, 0, 0xff};  // bits 1 and 5, then one byte of the next word
    mnl_attr_put(blob.header, ETHTOOL_A_BITSET_VALUE, sizeof value, value);
    // The nest's length now includes the three bytes that pad the five-byte value. They are taken
    // off the nest and the message alike, so that both lengths agree.
    mnl_attr_nest_end(blob.header, ours);
    // The nest and the message end where the value does, without padding.
    ours->nla_len -= 3;
    const NetlinkMessage message = cut_to(blob.done(), blob.done().size() - 3);
    const auto modes = parse_linkmodes(message);
    ASSERT_TRUE(modes);
    EXPECT_EQ(modes->advertised, bits({1, 5}));
}

TEST(KernelReplies, DatagramsSplitIntoWholeMessagesOnly)
{
    const NetlinkMessage first = linkstate_reply(true);
    const NetlinkMessage second = linkstate_reply(false);
    NetlinkMessage datagram = first;
    // The second message can follow directly because libmnl pads attributes to four bytes, so the
    // first one ends on the boundary where netlink expects the next header.
    datagram.insert(datagram.end(), second.begin(), second.end());
    EXPECT_EQ(messages_in(datagram).size(), 2u);
    // A third message cut short ends the split.
    datagram.insert(datagram.end(), first.begin(), first.end() - 1);
    const auto messages = messages_in(datagram);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(std::equal(messages[1].begin(), messages[1].end(), second.begin(), second.end()));
    // A first message whose length exceeds the datagram yields an empty list, not a partial
    // message.
    EXPECT_TRUE(messages_in(raw({0xf8, 0x00, 0x13, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})).empty());
}

// ---- building requests ----

TEST(NetlinkBuilder, APutThatDoesNotFitLeavesNoMessage)
{
    // More than an attribute can hold: its length field has 16 bits, so 65535 bytes including the
    // attribute header is the limit, however large the buffer is.
    const std::vector<uint8_t> big(70000, 'x');
    // Capacities are in bytes and leave room for all but the last step. The string case shows that
    // the terminator counts: 20 bytes of headers plus 4 + 4 would just fit 28, but "abcd" needs
    // one more byte.
    const struct {
        const char *name;
        size_t capacity;
        std::function<void(NetlinkBuilder &)> puts;
    } cases[] = {
        // 16 header + 4 family header + 8 = 28: a second number goes past 32.
        {"buffer full", 32, [](NetlinkBuilder &m) { m.put_u32(1, 1), m.put_u32(2, 2); }},
        {"string past the end", 28, [](NetlinkBuilder &m) { m.put_string(1, "abcd"); }},
        {"family header past the end", 16, [](NetlinkBuilder &) {}},
        {"attribute longer than its length field", 80000, [&](NetlinkBuilder &m) { m.put(1, big); }},
        {"nest longer than its length field", 100000,
         [&](NetlinkBuilder &m) {
             // Each part of 40000 bytes fits its own 16-bit length and the buffer holds both, but
             // the enclosing nest exceeds 65535. The overflow can therefore only be noticed when
             // the nest is closed.
             const size_t nest = m.begin_nest(1);
             m.put(2, {big.data(), 40000}), m.put(3, {big.data(), 40000});
             m.end_nest(nest);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NetlinkBuilder message(RTM_GETLINK, NLM_F_REQUEST, c.capacity);
        message.family_header<genlmsghdr>();
        c.puts(message);
        // A put that does not fit is reported at the end, not at the call: full() stays set and
        // finish() returns an empty message. A caller can chain puts and check once, and a partial
        // request is never sent.
        EXPECT_TRUE(message.full());
        EXPECT_TRUE(message.finish().empty());
    }
    // Exactly full is not too full.
    NetlinkBuilder exact(RTM_GETLINK, NLM_F_REQUEST, 28);
    exact.family_header<genlmsghdr>();
    exact.put_u32(1, 7);
    const NetlinkMessage message = exact.finish();
    ASSERT_EQ(message.size(), 28u);
    EXPECT_EQ(AttributeTable(message_header(message, sizeof(genlmsghdr)), sizeof(genlmsghdr), 1).u32(1), 7u);
    // An alias longer than a link request's buffer is never sent cut.
    EXPECT_TRUE(build_set_alias_request(3, std::string(2000, 'a')).empty());
}

TEST(NetlinkBuilder, NestsReadBackAsBuilt)
{
    LinkModesRequest request;
    request.autoneg = true;
    request.advertise = kT1Modes;
    request.advertise_mask = kT1Modes;
    request.leader_config = MASTER_SLAVE_CFG_MASTER_PREFERRED;
    const NetlinkMessage message = build_linkmodes_set(30, 7, request);
    const nlmsghdr *header = message_header(message, sizeof(genlmsghdr));
    ASSERT_NE(header, nullptr);
    // The length in the header must match the bytes handed over, or the kernel would refuse the
    // message or ignore its end.
    EXPECT_EQ(header->nlmsg_len, message.size());
    const AttributeTable table(header, sizeof(genlmsghdr), ETHTOOL_A_LINKMODES_MAX);
    // The interface index sits one level down in the header nest, so reading 7 back shows that
    // this nest was opened and closed around the right attribute.
    EXPECT_EQ(AttributeTable(table.get(ETHTOOL_A_LINKMODES_HEADER), ETHTOOL_A_HEADER_MAX).u32(ETHTOOL_A_HEADER_DEV_INDEX),
              7u);
    const auto read = parse_linkmodes(message);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->advertised, kT1Modes);
    EXPECT_EQ(read->leader_config, MASTER_SLAVE_CFG_MASTER_PREFERRED);
}

// ---- the kernel's acknowledgements ----

// An NLMSG_ERROR message as the kernel writes it: the error, the echo of the
// refused request (`echoed` bytes of it), then the extended-ack attributes.
NetlinkMessage ack_message(int error, uint16_t flags, const NetlinkMessage &request, size_t echoed,
                           const char *explanation)
{
    NetlinkMessage bytes(8192, 0);
    nlmsghdr *header = mnl_nlmsg_put_header(bytes.data());
    header->nlmsg_type = NLMSG_ERROR;
    header->nlmsg_flags = flags;
    // Reserves the error number and the echo as one block. libmnl rounds its size up to four
    // bytes, so the attributes that follow start aligned.
    auto *payload = static_cast<uint8_t *>(mnl_nlmsg_put_extra_header(header, sizeof(int) + echoed));
    // The kernel sends errors as negative errno values and 0 for success; parse_ack returns them
    // as positive numbers.
    std::memcpy(payload, &error, sizeof error);
    // The minimum keeps the copy inside the request when more is to be echoed than it has; the
    // rest of the block stays zero.
    std::memcpy(payload + sizeof error, request.data(), std::min(echoed, request.size()));
    if (explanation) {
        mnl_attr_put_strz(header, NLMSGERR_ATTR_MSG, explanation);
        mnl_attr_put_u32(header, NLMSGERR_ATTR_OFFS, 32);
    }
    bytes.resize(header->nlmsg_len);
    return bytes;
}

TEST(KernelAcks, ErrorsAndExplanations)
{
    LinkModesRequest fixed;
    fixed.speed = 100;
    fixed.duplex = DUPLEX_FULL;
    fixed.leader_config = MASTER_SLAVE_CFG_MASTER_FORCE;
    const NetlinkMessage request = build_linkmodes_set(30, 7, fixed);
    const char *why = "master/slave configuration not supported by device";
    // The attributes follow the echo, so their position depends on its size. NLM_F_CAPPED says
    // that only the 16-byte header was echoed; without it, the echoed header's own length tells
    // how far to skip. NLM_F_ACK_TLVS says that there are attributes at all.
    const uint16_t capped = NLM_F_CAPPED | NLM_F_ACK_TLVS;
    NetlinkMessage claims_more = ack_message(-EINVAL, NLM_F_ACK_TLVS, request, request.size(), why);
    // Changes the length in the echoed header, which lies after the outer header and the error
    // number. Skipping 4000 bytes would leave the message, so the explanation cannot be found, but
    // the error itself must still be reported.
    reinterpret_cast<nlmsghdr *>(claims_more.data() + NLMSG_HDRLEN + sizeof(int))->nlmsg_len = 4000;
    // An empty expectation means "no acknowledgement", which differs from an acknowledgement with
    // error 0. A positive number is no valid kernel error and becomes EPROTO, so it is not taken
    // for success. The message cut to 30 bytes lacks part of the echoed header: 16 + 4 + 16 = 36
    // are needed.
    const struct {
        const char *name;
        NetlinkMessage bytes;
        std::optional<NetlinkAck> expected;
    } cases[] = {
        {"done", ack_message(0, NLM_F_CAPPED, request, sizeof(nlmsghdr), nullptr), NetlinkAck{0, ""}},
        {"refused, header echoed", ack_message(-EOPNOTSUPP, capped, request, sizeof(nlmsghdr), why),
         NetlinkAck{EOPNOTSUPP, why}},
        {"refused, whole request echoed", ack_message(-EOPNOTSUPP, NLM_F_ACK_TLVS, request, request.size(), why),
         NetlinkAck{EOPNOTSUPP, why}},
        {"refused without explanation", ack_message(-EINVAL, 0, request, request.size(), nullptr),
         NetlinkAck{EINVAL, ""}},
        {"echo claiming more than the message", claims_more, NetlinkAck{EINVAL, ""}},
        {"not an errno", ack_message(5, 0, request, sizeof(nlmsghdr), nullptr), NetlinkAck{EPROTO, ""}},
        {"cut inside the error", cut_to(ack_message(-EINVAL, 0, request, sizeof(nlmsghdr), nullptr), 30),
         std::nullopt},
        {"not an acknowledgement", linkstate_reply(true), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_ack(c.bytes), c.expected);
    }
}

// A CAN controller's link message: kind "can", its modes and supported modes.
NetlinkMessage can_link(const char *name, uint32_t mtu, const char *kind, std::optional<uint32_t> supported)
{
    Blob blob = Blob::link(ARPHRD_CAN, IFF_UP | IFF_NOARP, 12);
    mnl_attr_put_strz(blob.header, IFLA_IFNAME, name);
    mnl_attr_put_u32(blob.header, IFLA_MTU, mtu);
    nlattr *info = mnl_attr_nest_start(blob.header, IFLA_LINKINFO);
    mnl_attr_put_strz(blob.header, IFLA_INFO_KIND, kind);
    // Without supported modes the whole data nest is left out, as for the virtual interfaces
    // below, and the type must then come from something else.
    if (supported) {
        nlattr *data = mnl_attr_nest_start(blob.header, IFLA_INFO_DATA);
        // No mode is switched on. A controller's type must follow from the supported modes in the
        // nest below, not from the ones in use.
        const can_ctrlmode modes{0, 0};
        mnl_attr_put(blob.header, IFLA_CAN_CTRLMODE, sizeof modes, &modes);
        nlattr *ext = mnl_attr_nest_start(blob.header, IFLA_CAN_CTRLMODE_EXT);
        mnl_attr_put_u32(blob.header, IFLA_CAN_CTRLMODE_SUPPORTED, *supported);
        mnl_attr_nest_end(blob.header, ext);
        mnl_attr_nest_end(blob.header, data);
    }
    mnl_attr_nest_end(blob.header, info);
    return blob.done();
}

TEST(KernelReplies, CanControllersAreTypedByWhatTheySupport)
{
    // The supported modes decide first, with XL before FD, so a controller that can do FD is typed
    // as FD even at the classic MTU of 16. Only when none are reported does the MTU decide: 72
    // bytes hold an FD frame, 16 a classic one.
    const struct {
        const char *name;
        NetlinkMessage message;
        Ttw_interface_type type;
    } cases[] = {
        {"classic controller", can_link("can0", 16, "can", CAN_CTRLMODE_LOOPBACK | CAN_CTRLMODE_LISTENONLY),
         TW_INTERFACE_CAN},
        {"fd controller still in classic mtu", can_link("can1", 16, "can", CAN_CTRLMODE_FD | CAN_CTRLMODE_LOOPBACK),
         TW_INTERFACE_CAN_FD},
        {"xl controller", can_link("can2", 16, "can", CAN_CTRLMODE_FD | kernel::kCanCtrlModeXl), TW_INTERFACE_CAN_XL},
        {"virtual can with fd mtu", can_link("vcan0", 72, "vcan", std::nullopt), TW_INTERFACE_CAN_FD},
        {"virtual can", can_link("vcan1", 16, "vcan", std::nullopt), TW_INTERFACE_CAN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = parse_link_message(c.message);
        ASSERT_TRUE(link);
        // Starts with a type that no case expects, so a call that returned true without setting it
        // would be noticed.
        Ttw_interface_type type = TW_INTERFACE_LIN;
        ASSERT_TRUE(interface_type_of(*link, nullptr, type));
        EXPECT_EQ(type, c.type);
        // A mode word that is not zero is passed on purpose: for a CAN type it must not be written
        // into the record, where the Ethernet and CAN fields share a union.
        const Ttw_interface_status status = interface_status_record(type, true, 0x0282);
        EXPECT_EQ(status.type_, c.type);
        EXPECT_EQ(status.phy_interface.can.bitrate, 0);  // the Ethernet branch stays empty
    }
}

TEST(KernelReplies, LinkMessagesCarryNamesAddressesAndParent)
{
    Blob blob = Blob::link(ARPHRD_ETHER, IFF_UP | IFF_BROADCAST, 5);
    mnl_attr_put_strz(blob.header, IFLA_IFNAME, "enp3s0");
    mnl_attr_put_strz(blob.header, IFLA_IFALIAS, "Bench T1 port");
    // The two addresses differ, so mixing up the current and the permanent one would show in the
    // serial number. That number is the six bytes read as one big-endian value: 00 1b 21 aa bb cc
    // gives 0x001b21aabbcc.
    const uint8_t current[6] = {0x02, 0, 0, 0, 0, 1}, permanent[6] = {0x00, 0x1b, 0x21, 0xaa, 0xbb, 0xcc};
    mnl_attr_put(blob.header, IFLA_ADDRESS, 6, current);
    mnl_attr_put(blob.header, IFLA_PERM_ADDRESS, 6, permanent);
    mnl_attr_put_strz(blob.header, IFLA_PARENT_DEV_NAME, "0000:03:00.0");
    mnl_attr_put_strz(blob.header, IFLA_PARENT_DEV_BUS_NAME, "pci");
    nlattr *props = mnl_attr_nest_start(blob.header, IFLA_PROP_LIST);
    // The same attribute number appears twice in this nest. The parser has to walk the list, since
    // a table with one slot per number would keep only one of the names.
    mnl_attr_put_strz(blob.header, IFLA_ALT_IFNAME, "t1-left");
    mnl_attr_put_strz(blob.header, IFLA_ALT_IFNAME, "t1-spare");
    mnl_attr_nest_end(blob.header, props);
    const auto link = parse_link_message(blob.done());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->index, 5u);
    EXPECT_EQ(link->name, "enp3s0");
    EXPECT_EQ(link->alias, "Bench T1 port");
    EXPECT_EQ(link->alt_names, (std::vector<std::string>{"t1-left", "t1-spare"}));
    EXPECT_EQ(link->parent_bus, "pci");
    EXPECT_EQ(link->parent_device, "0000:03:00.0");
    ASSERT_TRUE(link->permanent_address);
    EXPECT_EQ(serial_of_mac(*link->permanent_address), 0x001b21aabbccu);

    Ttw_interface_type type{};
    LinkModesInfo modes;
    modes.supported = kT1Modes;
    EXPECT_TRUE(interface_type_of(*link, &modes, type));
    EXPECT_EQ(type, TW_INTERFACE_T1);
    // The variants are copies, each changed in one field, so the refusal can only come from the
    // loopback flag or the hardware type.
    HostLink loopback = *link;
    loopback.flags |= IFF_LOOPBACK;
    EXPECT_FALSE(interface_type_of(loopback, &modes, type));
    HostLink tunnel = *link;
    tunnel.hardware_type = ARPHRD_NONE;
    EXPECT_FALSE(interface_type_of(tunnel, nullptr, type));
    // 10BASE-T1L alone has no type of its own: not served (never BASE-T).
    modes.supported = bits({ETHTOOL_LINK_MODE_10baseT1L_Full_BIT, ETHTOOL_LINK_MODE_Autoneg_BIT});
    EXPECT_FALSE(interface_type_of(*link, &modes, type));
    // With T1 modes added the same port is served again: a mode without a type of its own does not
    // rule out a port that has others.
    modes.supported |= kT1Modes;
    EXPECT_TRUE(interface_type_of(*link, &modes, type));
    EXPECT_EQ(type, TW_INTERFACE_T1);
}

TEST(KernelReplies, ARemovalNamesTheIndexGone)
{
    const auto removal = [](int index) {
        Blob blob = Blob::link(ARPHRD_ETHER, 0, index);
        blob.header->nlmsg_type = RTM_DELLINK;
        mnl_attr_put_strz(blob.header, IFLA_IFNAME, "enp3s0");
        return blob.done();
    };
    EXPECT_EQ(parse_link_removal(removal(5)), 5u);
    EXPECT_FALSE(parse_link_message(removal(5)));  // not a link to serve
    EXPECT_FALSE(parse_link_removal(removal(0)));
    EXPECT_FALSE(parse_link_removal(removal(-3)));
    Blob added = Blob::link(ARPHRD_ETHER, 0, 5);
    mnl_attr_put_strz(added.header, IFLA_IFNAME, "enp3s0");
    EXPECT_FALSE(parse_link_removal(added.done()));
    NetlinkMessage cut = removal(5);
    cut.resize(NLMSG_HDRLEN + sizeof(ifinfomsg) - 1);
    EXPECT_FALSE(parse_link_removal(cut));
}

TEST(KernelReplies, AliasWriteCarriesTheNameWithoutTerminator)
{
    const NetlinkMessage message = build_set_alias_request(9, "Left port");
    const auto *header = message_header(message, sizeof(ifinfomsg));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->nlmsg_type, RTM_NEWLINK);
    EXPECT_EQ(static_cast<const ifinfomsg *>(mnl_nlmsg_get_payload(header))->ifi_index, 9);
    // Compared by its exact bytes: "Left port" has nine characters, and a terminator would make it
    // ten and the strings unequal.
    const auto alias = AttributeTable(header, sizeof(ifinfomsg), IFLA_MAX).bytes(IFLA_IFALIAS);
    EXPECT_EQ(std::string(alias.begin(), alias.end()), "Left port");
}

TEST(KernelReplies, DriverInfoGivesTheFirmwareText)
{
    ethtool_drvinfo record{};
    std::strcpy(record.driver, "igb");
    std::strcpy(record.fw_version, "3.30, 0x80000d7a");
    std::strcpy(record.bus_info, "0000:03:00.0");
    // The record is handed over as plain bytes with their size, which lets the parser tell a full
    // record from a short one, such as the 20 bytes used further down.
    const DriverInfo info = parse_driver_info({reinterpret_cast<const uint8_t *>(&record), sizeof record});
    EXPECT_EQ(info.bus_info, "0000:03:00.0");
    // The text is the firmware version with the driver in brackets, the driver alone when there is
    // no version, and "unknown" when both are empty.
    EXPECT_EQ(firmware_text(info), "3.30, 0x80000d7a (igb)");
    EXPECT_EQ(firmware_text({"veth", "", ""}), "veth");
    EXPECT_EQ(firmware_text({}), "unknown");
    // A short record gives empty fields, never bytes from beyond it.
    EXPECT_EQ(parse_driver_info({reinterpret_cast<const uint8_t *>(&record), 20}), DriverInfo{});
}

// ---- kernel errors -> statuses ----

TEST(KernelErrors, MapToStatuses)
{
    // Errors are positive errno values here. The scope matters for ENODEV, where it selects
    // between an unknown interface and an unknown device. Codes such as EBUSY and EIO end up as a
    // general failure.
    const struct {
        int error;
        ErrorScope scope;
        Ttw_status status;
    } cases[] = {
        {0, ErrorScope::interface_, TW_STATUS_SUCCESS},
        {EOPNOTSUPP, ErrorScope::interface_, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {EOPNOTSUPP, ErrorScope::device, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {EPERM, ErrorScope::interface_, TW_STATUS_OPERATION_NOT_PERMITTED},
        {EACCES, ErrorScope::device, TW_STATUS_OPERATION_NOT_PERMITTED},
        {ENODEV, ErrorScope::interface_, TW_STATUS_UNKNOWN_INTERFACE},
        {ENODEV, ErrorScope::device, TW_STATUS_UNKNOWN_DEVICE},
        {EINVAL, ErrorScope::interface_, TW_STATUS_INVALID_ARGUMENT},
        {ETIMEDOUT, ErrorScope::interface_, TW_STATUS_TIMED_OUT},
        {EBUSY, ErrorScope::interface_, TW_STATUS_OPERATION_FAILED},
        {EIO, ErrorScope::device, TW_STATUS_OPERATION_FAILED},
    };
    for (const auto &c : cases)
        EXPECT_EQ(status_from_errno(c.error, c.scope), c.status) << std::strerror(c.error);
    // The text is the system's description of the error, and the kernel's own explanation follows
    // in brackets only if there is one.
    EXPECT_EQ(refusal_text(EINVAL, ""), "Invalid argument");
    EXPECT_EQ(refusal_text(EOPNOTSUPP, "lanes value is invalid"), "Operation not supported (lanes value is invalid)");
}

// ---- interfaces -> devices ----

HostInterface port(const char *name, const char *bus, const char *parent, uint8_t last_mac_byte, bool permanent = true)
{
    // Makes an interface record with just the fields that arranging needs. An empty `bus` means no
    // parent device, and the driver name follows from it. `permanent` selects which of the two
    // address fields gets the MAC; the other stays unset.
    HostInterface entry;
    entry.link.name = name;
    entry.link.parent_bus = bus;
    entry.link.parent_device = parent;
    const MacAddress mac{0x00, 0x1b, 0x21, 0, 0, last_mac_byte};
    (permanent ? entry.link.permanent_address : entry.link.address) = mac;
    entry.driver.driver = *bus ? "igb" : "veth";
    return entry;
}

TEST(HostInventory, GroupsByParentThenConfiguredGroupsThenSingles)
{
    HostSelection selection;
    selection.interfaces = {"*"};
    selection.groups = {{"Bench pair", {"pair-*"}}, {"Empty", {"none-*"}}};
    // The order is mixed on purpose, so the expected result can only come from sorting. The two
    // enp4s0 ports name the same parent and must become one device.
    std::vector<HostInterface> ports = {
        port("zz-single", "", "", 9, false), port("pair-b", "", "", 8, false), port("enp4s0f1", "pci", "0000:04:00.1", 5),
        port("enp3s0", "pci", "0000:03:00.0", 3), port("pair-a", "", "", 7, false), port("enp4s0f0", "pci", "0000:04:00.1", 4),
        port("a-single", "", "", 6, false)};
    // Devices come out as those with a parent first, then the configured groups, then single
    // interfaces by name. The group "Empty" matches nothing and yields no device.
    const HostInventory inventory = arrange_devices(selection, ports, {});
    std::vector<std::vector<std::string>> names;
    std::vector<std::string> device_names;
    for (const HostDevice &device : inventory.devices) {
        device_names.push_back(device.default_name);
        names.emplace_back();
        for (const HostInterface &entry : device.interfaces)
            names.back().push_back(entry.link.name);
    }
    EXPECT_EQ(device_names, (std::vector<std::string>{"igb 0000:03:00.0", "igb 0000:04:00.1", "Bench pair", "a-single",
                                                      "zz-single"}));
    EXPECT_EQ(names, (std::vector<std::vector<std::string>>{
                         {"enp3s0"}, {"enp4s0f0", "enp4s0f1"}, {"pair-a", "pair-b"}, {"a-single"}, {"zz-single"}}));
    // The first interface's address is the serial number.
    EXPECT_EQ(inventory.devices[1].serial, 0x001b21000004u);
    // pair-b comes before pair-a in the input, yet the serial ends in 7, the address of pair-a:
    // interfaces are sorted before the first one gives its address.
    EXPECT_EQ(inventory.devices[2].serial, 0x001b21000007u);
}

TEST(HostInventory, TakenSerialsAndMaclessDevices)
{
    HostSelection selection;
    selection.interfaces = {"*"};
    HostInterface can = port("can0", "platform", "2090000.can", 0);
    // Without any address the serial number cannot be a MAC. It must still be non-zero, fit the 48
    // bits of one, and be the same for the same controller.
    can.link.permanent_address.reset();
    can.type = TW_INTERFACE_CAN_FD;
    const HostInventory inventory = arrange_devices(selection, {port("veth0", "", "", 1, false), can},
                                                    {0x001b21000001u});
    ASSERT_EQ(inventory.devices.size(), 1u);
    EXPECT_EQ(inventory.devices[0].interfaces[0].link.name, "can0");
    EXPECT_NE(inventory.devices[0].serial, 0u);
    EXPECT_LE(inventory.devices[0].serial, 0xFFFFFFFFFFFFu);
    // The same CAN controller gets the same number on every run.
    EXPECT_EQ(arrange_devices(selection, {can}, {}).devices[0].serial, inventory.devices[0].serial);
    // veth0's address gives the serial number that was passed in as taken, so the interface is
    // left out. The reason names it, so that the omission can be explained to the user.
    ASSERT_EQ(inventory.skipped.size(), 1u);
    EXPECT_NE(inventory.skipped[0].find("veth0"), std::string::npos);
}

TEST(HostSelection, NamesAndGlobs)
{
    const std::vector<std::string> patterns = {"t1-*", "eth1", "can[0-3]"};
    for (const char *name : {"t1-left", "eth1", "can2"})
        EXPECT_TRUE(name_matches(patterns, name)) << name;
    // A pattern must match the whole name: "eth1" does not select eth10, "t1-*" does not select
    // xt1-a, and can4 lies outside the range [0-3].
    for (const char *name : {"eth10", "t2-left", "can4", "xt1-a"})
        EXPECT_FALSE(name_matches(patterns, name)) << name;
    // An alternative name selects the interface as its name would.
    EXPECT_TRUE(any_name_matches(patterns, "enp3s0", {"lab0", "t1-bench"}));
    // An alternative name that matches no pattern does not help an interface whose own name does
    // not match either.
    EXPECT_FALSE(any_name_matches(patterns, "enp3s0", {"lab0"}));
}

// ---- the [host] table ----

TEST(HostConfig, ReadsInterfacesAndGroups)
{
    const ConfigResult config = parse_config(R"(
[host]
interfaces = ["t1-*", "can0"]
[[host.group]]
name = "Bench switch"
interfaces = ["sw-*"]
)",
                                             "host.toml");
    ASSERT_TRUE(config.ok()) << config.error;
    ASSERT_TRUE(config.host);
    EXPECT_EQ(config.host->interfaces, (std::vector<std::string>{"t1-*", "can0"}));
    ASSERT_EQ(config.host->groups.size(), 1u);
    EXPECT_EQ(config.host->groups[0], (HostGroup{"Bench switch", {"sw-*"}}));
    // A group's patterns list its interfaces: [host] interfaces may be left out.
    const ConfigResult groups_only = parse_config("[[host.group]]\nname = \"G\"\ninterfaces = [\"g*\"]\n", "g.toml");
    ASSERT_TRUE(groups_only.ok()) << groups_only.error;
    EXPECT_TRUE(groups_only.host->interfaces.empty());
    // is_listed looks at the groups' patterns too, so an empty interface list does not exclude the
    // members of a group.
    EXPECT_TRUE(is_listed(*groups_only.host, "g1", {}));
    EXPECT_FALSE(is_listed(*groups_only.host, "h1", {}));
    // A configuration without any host table leaves `host` empty, which is distinct from a host
    // table that lists nothing.
    EXPECT_FALSE(parse_config("[[device]]\nname = \"a\"\nserial = 1\nfirmware_version = \"1\"\nfirmware_ean = 0\n"
                              "hardware_ean = 0\n",
                              "x.toml")
                     .host);
}

TEST(HostConfig, ErrorsNameTheLine)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"[host]\n", "host.toml:1: [host] lacks the key \"interfaces\""},
        {"[host]\ninterfaces = \"eth0\"\n", "host.toml:2: \"interfaces\" must be a list"},
        {"[host]\ninterfaces = [\"eth0\", 3]\n", "host.toml:2: \"interfaces\" entries must be"},
        {"[host]\ninterfaces = []\nname = \"x\"\n", "host.toml:3: unknown key \"name\" in [host]"},
        {"[host]\ninterfaces = [\"a\"]\n[[host.group]]\ninterfaces = [\"b\"]\n", "host.toml:3: a host group needs a \"name\""},
        {"host = 1\n", "host.toml:1: \"host\" must be a table"},
        {"[[host.group]]\nname = \"A\"\ninterfaces = [\"a*\"]\n[[host.group]]\nname = \"A\"\ninterfaces = [\"b*\"]\n",
         "host.toml:5: two host groups are named \"A\""},
        {"[[host.group]]\nname = \"A\"\ninterfaces = [\"sw-*\"]\n[[host.group]]\nname = \"B\"\ninterfaces = [\"sw-*\"]\n",
         "host.toml:4: host groups \"A\" and \"B\" name the same interface"},
        {"[[host.group]]\nname = \"A\"\ninterfaces = [\"sw-1\"]\n[[host.group]]\nname = \"B\"\ninterfaces = [\"sw-*\"]\n",
         "host.toml:4: host groups \"A\" and \"B\" name the same interface"},
    };
    for (const auto &c : cases) {
        const ConfigResult config = parse_config(c.text, "host.toml");
        // rfind with position 0 can only match at the very start, so the expected text is a prefix
        // and the rest of the message may change freely.
        EXPECT_EQ(config.error.rfind(c.error, 0), 0u) << c.text << "\n -> " << config.error;
    }
}

}  // namespace
