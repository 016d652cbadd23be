// What the commands print: tables and JSON.
#include <gtest/gtest.h>

#include "json_output.h"
#include "table_output.h"
#include "text_table.h"

namespace {

using nlohmann::json;

// Compares content, not field order.
json plain(const OutputJson &value)
{
    return json::parse(value.dump());
}

TEST(TextTable, PadsColumnsByCharactersNotBytes)
{
    EXPECT_EQ(render_table({{"a", "bb", "c"}, {"Ünit", "", "d"}, {"xyzzy"}}),
              "a      bb  c\n"
              "Ünit       d\n"
              "xyzzy\n");
    EXPECT_EQ(render_table({}), "");
}

const std::vector<DeviceSummary> listing{
    {0, "Bench A", 1001, {{0, "T1 A", TW_INTERFACE_T1}, {1, "CAN 1", TW_INTERFACE_CAN}}},
    {1, "Lone", 18446744073709551615ull, {}},
};

TEST(Listing, TableHasUsableAddresses)
{
    EXPECT_EQ(listing_table(listing),
              "ADDRESS  NAME     SERIAL                TYPE\n"
              "0        Bench A  1001\n"
              "0/0        T1 A                         100/1000 BASE-T1 Ethernet\n"
              "0/1        CAN 1                        CAN\n"
              "1        Lone     18446744073709551615\n");
    EXPECT_EQ(listing_table({}), "No Norvane Pellion interfaces found.\n");
}

TEST(Listing, JsonHasNumbersAndTypeNames)
{
    const json expected = json::parse(R"({"devices": [
        {"index": 0, "name": "Bench A", "serial_number": 1001, "interfaces": [
            {"index": 0, "name": "T1 A", "type": {"value": 0, "name": "100/1000 BASE-T1 Ethernet"}},
            {"index": 1, "name": "CAN 1", "type": {"value": 3, "name": "CAN"}}]},
        {"index": 1, "name": "Lone", "serial_number": 18446744073709551615, "interfaces": []}]})");
    EXPECT_EQ(plain(listing_json(listing)), expected);
    EXPECT_EQ(plain(listing_json({})), json::parse(R"({"devices": []})"));
}

TEST(Json, DeviceAndInterfaces)
{
    EXPECT_EQ(plain(device_json("Bench", {2, 9223372036854775808ull, "1.0", 255, 16})),
              json::parse(R"({"device": 2, "name": "Bench", "serial_number": 9223372036854775808,
                  "firmware_version": "1.0", "firmware_ean": 255, "hardware_ean": 16})"));

    EXPECT_EQ(plain(interface_json("P", {2, 0, TW_INTERFACE_T1, 1, 0x284, 0x786})),
              json::parse(R"({"device": 2, "interface": 0, "name": "P",
                  "type": {"value": 0, "name": "100/1000 BASE-T1 Ethernet"}, "ethernet": true,
                  "link_state": {"value": 1, "name": "Link up"},
                  "link_mode": {"word": 644, "text": "1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER"},
                  "configured_modes": {"word": 1926, "text":
                      "100MBIT | 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER | LINK_MODE_FOLLOWER | ANEG",
                      "setting": "aneg speeds=100,1000 roles=leader,follower"}})"));

    // Link down: no running mode; a word no setting expresses has a null setting.
    const json down = plain(interface_json("P", {2, 0, TW_INTERFACE_T1S, 0, 0x284, 0x481}));
    EXPECT_EQ(down["link_state"], json::parse(R"({"value": 0, "name": "Link down"})"));
    EXPECT_TRUE(down["link_mode"].is_null());
    EXPECT_TRUE(down["configured_modes"]["setting"].is_null());
    EXPECT_EQ(down["configured_modes"]["word"], 0x481);

    // Not Ethernet: the same fields, the link ones null.
    EXPECT_EQ(plain(interface_json("C", {2, 3, TW_INTERFACE_LIN, 1, 0x284, 0})),
              json::parse(R"({"device": 2, "interface": 3, "name": "C",
                  "type": {"value": 6, "name": "LIN"}, "ethernet": false,
                  "link_state": null, "link_mode": null, "configured_modes": null})"));
}

TEST(Json, ErrorCarriesStatusNumberAndName)
{
    EXPECT_EQ(plain(error_json(CliError::from_status("tw_set_eth_interface_mode", 304))),
              json::parse(R"j({"error": {"exit_code": 4, "kind": "refused",
                  "message": "tw_set_eth_interface_mode failed: TW_STATUS_INVALID_COMBINATION (304)",
                  "function": "tw_set_eth_interface_mode",
                  "status": {"value": 304, "name": "TW_STATUS_INVALID_COMBINATION"}}})j"));
    EXPECT_EQ(plain(error_json(usage_error("bad"))),
              json::parse(R"({"error": {"exit_code": 2, "kind": "usage", "message": "bad",
                  "function": null, "status": null}})"));
}

} // namespace
