// The detail model's rows: the texts the window's detail list and
// `pellionctl show` both print.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tidewell/detail_model.h"

namespace {

// Turns the rows into pairs of standard strings in the same order, so that a whole list compares
// in one step and gtest can print both sides of a mismatch.
std::vector<std::pair<std::string, std::string>> pairs(const std::vector<DetailRow> &rows)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const DetailRow &row : rows)
        out.emplace_back(row.item.toStdString(), row.data.toStdString());
    return out;
}

TEST(DetailRows, DeviceViewAsTheWindowShowsIt)
{
    // A serial of 2^63 or more stays unsigned; EANs and the index in upper-case hex.
    const DeviceDetails device{26, 9223372036854775808ull, "2.4.1 (100%)", 255, 0};
    // The order of the rows is part of the check: the index is the first field of the details but
    // the last row, with 26 shown as 1A. A zero EAN prints as a single 0 without padding.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Serial number", "9223372036854775808"},
        {"Firmware version", "2.4.1 (100%)"},
        {"Firmware EAN", "FF"},
        {"Hardware EAN", "0"},
        {"Device id", "1A"},
    };
    EXPECT_EQ(pairs(device_detail_rows(device)), expected);
}

struct InterfaceCase {
    const char *label;
    InterfaceDetails details;
    std::vector<std::pair<std::string, std::string>> rows;
};

TEST(DetailRows, InterfaceViewByTypeAndLinkState)
{
    // Only the Ethernet types get link rows; CAN and type 7 stop after the type although their
    // state and mode words are filled in. The current mode is translated only for link state 1, so
    // "down" and "unknown state" show "(link down)" despite a non-zero word. A link that is up
    // with word 0 shows an empty text instead, which keeps the two situations apart.
    const InterfaceCase cases[] = {
        {"up", {0, 1, TW_INTERFACE_T1, 1, 0x284, 0x786},
         {{"Type", "100/1000 BASE-T1 Ethernet"},
          {"Link state", "Link up"},
          {"Link mode", "1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER"},
          {"Configured mode(s)", "100MBIT | 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER | "
                                 "LINK_MODE_FOLLOWER | ANEG"}}},
        {"down", {0, 1, TW_INTERFACE_T, 0, 0x284, 0x182},
         {{"Type", "10/100/1000 BASE-T Ethernet"},
          {"Link state", "Link down"},
          {"Link mode", "(link down)"},
          {"Configured mode(s)", "100MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER"}}},
        {"unknown state", {0, 1, TW_INTERFACE_T1S, 2, 0x1, 0},
         {{"Type", "10BASE-T1S Ethernet"},
          {"Link state", "Unknown link state"},
          {"Link mode", "(link down)"},
          {"Configured mode(s)", ""}}},
        {"up, mode 0", {0, 1, TW_INTERFACE_T1, 1, 0, 0x282},
         {{"Type", "100/1000 BASE-T1 Ethernet"},
          {"Link state", "Link up"},
          {"Link mode", ""},
          {"Configured mode(s)", "100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"}}},
        {"CAN", {0, 2, TW_INTERFACE_CAN, 1, 0x284, 0x786}, {{"Type", "CAN"}}},
        {"LIN", {0, 2, TW_INTERFACE_LIN, 0, 0, 0}, {{"Type", "LIN"}}},
        {"type 7", {0, 2, 7, 1, 0x284, 0x786}, {{"Type", "Unknown type"}}},
    };
    for (const InterfaceCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Compares complete lists, so a surplus row fails as surely as an absent one.
        EXPECT_EQ(pairs(interface_detail_rows(c.details)), c.rows);
    }
}

} // namespace
