// What the commands print: tables and JSON.
#include <gtest/gtest.h>

#include "can_output.h"
#include "json_output.h"
#include "service_hint.h"
#include "t1_output.h"
#include "table_output.h"
#include "text_table.h"
#include "text_wrap.h"

namespace {

using nlohmann::json;

// Compares content, not field order.
json plain(const OutputJson &value)
{
    // Parsing the dump into the default json type, which sorts its keys, drops the order and also
    // proves that the text is valid JSON.
    return json::parse(value.dump());
}

TEST(TextTable, PadsColumnsByCharactersNotBytes)
{
    // The first column is as wide as "xyzzy", 5 characters, plus a gap of two blanks. "Ünit" is 4
    // characters but 5 bytes, so padding by bytes would put the d one column too far left. A row
    // may have fewer cells than the others.
    EXPECT_EQ(render_table({{"a", "bb", "c"}, {"Ünit", "", "d"}, {"xyzzy"}}),
              "a      bb  c\n"
              "Ünit       d\n"
              "xyzzy\n");
    EXPECT_EQ(render_table({}), "");
}

// Shared by the table and the JSON test. The CAN interface carries a link state and a mode, and
// the T1S port that is down still has a mode word, so both outputs must drop these by type and
// state. The second serial number is 2^64 - 1, the largest an unsigned 64-bit field holds.
const std::vector<DeviceSummary> listing{
    {0, "Bench A", 1001, {{0, "T1 A", TW_INTERFACE_T1, TW_ETH_LINK_STATE_UP, 0x0684},
                          {1, "CAN 1", TW_INTERFACE_CAN, TW_ETH_LINK_STATE_UP, 0x0684},
                          {2, "T1S", TW_INTERFACE_T1S, TW_ETH_LINK_STATE_DOWN, 0x0081}}},
    {1, "Lone", 18446744073709551615ull, {}},
};

TEST(Listing, TableHasUsableAddressesAndLinkColumns)
{
    EXPECT_EQ(listing_table(listing),
              "ADDRESS  NAME     SERIAL                TYPE                       LINK  MODE\n"
              "0        Bench A  1001\n"
              "0/0        T1 A                         100/1000 BASE-T1 Ethernet  up    1000M leader aneg\n"
              "0/1        CAN 1                        CAN                        -     -\n"
              "0/2        T1S                          10BASE-T1S Ethernet        down  -\n"
              "1        Lone     18446744073709551615\n");
    EXPECT_EQ(listing_table({}), "No Norvane Pellion interfaces found.\n");
}

// 0x0684 is 0x400 + 0x200 + 0x80 + 0x4: aneg, leader, full duplex, 1000M. Full duplex is not
// printed, and "half" appears only when 0x40 is set without 0x80. A word with no bits becomes a
// dash.
TEST(Listing, ShortLinkModes)
{
    const struct {
        uint16_t word;
        const char *text;
    } cases[] = {
        {0x0684, "1000M leader aneg"},
        {0x0181, "10M follower"},
        {0x0042, "100M half"},
        {0x00C2, "100M"},       // both duplex bits: not half only
        {0x0000, "-"},
        {0x1206, "100M 1000M leader"},  // a configured word: every speed, prefer left out
    };
    for (const auto &c : cases)
        EXPECT_EQ(short_link_mode(c.word), c.text) << c.word;
}

TEST(Listing, JsonHasNumbersTypeNamesAndLinks)
{
    const json expected = json::parse(R"({"devices": [
        {"index": 0, "name": "Bench A", "serial_number": 1001, "interfaces": [
            {"index": 0, "name": "T1 A", "type": {"value": 0, "name": "100/1000 BASE-T1 Ethernet"},
             "link_state": {"value": 1, "name": "Link up"},
             "link_mode": {"word": 1668, "text": "1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER | ANEG"}, "can": null},
            {"index": 1, "name": "CAN 1", "type": {"value": 3, "name": "CAN"},
             "link_state": null, "link_mode": null, "can": null},
            {"index": 2, "name": "T1S", "type": {"value": 1, "name": "10BASE-T1S Ethernet"},
             "link_state": {"value": 0, "name": "Link down"}, "link_mode": null, "can": null}]},
        {"index": 1, "name": "Lone", "serial_number": 18446744073709551615, "interfaces": []}]})");
    EXPECT_EQ(plain(listing_json(listing)), expected);
    EXPECT_EQ(plain(listing_json({})), json::parse(R"({"devices": []})"));
}

TEST(Json, DeviceAndInterfaces)
{
    // The serial number is 2^63, one above the signed 64-bit maximum, so it must be handled as
    // unsigned.
    EXPECT_EQ(plain(device_json("Bench", {2, 9223372036854775808ull, "1.0", 255, 16})),
              json::parse(R"({"device": 2, "name": "Bench", "serial_number": 9223372036854775808,
                  "firmware_version": "1.0", "firmware_ean": 255, "hardware_ean": 16})"));

    // 644 is 0x284, the running mode, and 1926 is 0x786, the configured one. Only the configured
    // word also gets a setting, in the form that set-modes takes.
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
    // The running mode passed in is 0x284, yet it must come out null while the link is down. 0x481
    // is auto-negotiation, full duplex and 10 Mbit/s without a role, so its word is printed but no
    // setting.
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
    // The raw string needs the delimiter j because the message ends in "(304)" followed by a
    // quote, which would close a plain raw string. A status without a reason text gives a null
    // reason.
    EXPECT_EQ(plain(error_json(CliError::from_status("tw_set_eth_interface_mode", 304))),
              json::parse(R"j({"error": {"exit_code": 4, "kind": "refused",
                  "message": "tw_set_eth_interface_mode failed: TW_STATUS_INVALID_COMBINATION (304)",
                  "function": "tw_set_eth_interface_mode",
                  "status": {"value": 304, "name": "TW_STATUS_INVALID_COMBINATION"}, "reason": null}})j"));
    EXPECT_EQ(plain(error_json(CliError::from_status("tw_identify_device", 10, "no capability"))),
              json::parse(R"j({"error": {"exit_code": 4, "kind": "refused",
                  "message": "tw_identify_device failed: TW_STATUS_OPERATION_NOT_PERMITTED (10): no capability",
                  "function": "tw_identify_device",
                  "status": {"value": 10, "name": "TW_STATUS_OPERATION_NOT_PERMITTED"},
                  "reason": "no capability"}})j"));
    EXPECT_EQ(plain(error_json(usage_error("bad"))),
              json::parse(R"({"error": {"exit_code": 2, "kind": "usage", "message": "bad",
                  "function": null, "status": null, "reason": null}})"));
}

TEST(TextWrap, BreaksAtBlanksAndKeepsIndents)
{
    // The width counts characters: "Ünïcödé" is 7 of them in 11 bytes and still fits 7.
    // Continuation lines repeat the indent, which counts too, so "  second" just fills 8. A word
    // longer than the width stays whole.
    const struct {
        const char *text;
        size_t width;
        const char *wrapped;
    } cases[] = {
        {"one two three", 7, "one two\nthree"},
        {"one two three", 80, "one two three"},
        {"  indented words here", 12, "  indented\n  words here"},
        {"first\n\n  second line", 8, "first\n\n  second\n  line"},
        {"unbreakable-word x", 5, "unbreakable-word\nx"},
        {"Ünïcödé wörds", 7, "Ünïcödé\nwörds"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wrap_text(c.text, c.width), c.wrapped) << c.text;
}

TEST(ServiceHint, NamesTheSocketsTriedAndHowToStart)
{
    const std::string none = unreachable_explanation(
        TW_STATUS_UNABLE_TO_CONNECT, {{"/run/user/5/pellion/service.sock", false, "", ""}, {"/run/pellion/service.sock", false, "", ""}});
    EXPECT_EQ(none.substr(0, none.find("  no pellion-service")),
              "  sockets tried, in order:\n"
              "    /run/user/5/pellion/service.sock  (no socket there)\n"
              "    /run/pellion/service.sock         (no socket there)\n");
    EXPECT_NE(none.find("make run"), std::string::npos);
    EXPECT_NE(none.find("systemctl --user start pellion-service"), std::string::npos);

    // The system service runs, behind a folder closed to this user: say so,
    // name its group and the user's, and how to join; never "start one".
    const std::string closed = unreachable_explanation(
        TW_STATUS_UNABLE_TO_CONNECT, {{"/run/user/5/pellion/service.sock", false, "", ""},
                                      {"/run/pellion/service.sock", false, "pellion", "alice users"}});
    EXPECT_EQ(closed,
              "  sockets tried, in order:\n"
              "    /run/user/5/pellion/service.sock  (no socket there)\n"
              "    /run/pellion/service.sock         (there, for group pellion only)\n"
              "  a pellion-service runs at /run/pellion/service.sock for the members of group pellion, and you are "
              "not one of them\n"
              "  (your groups, as id -nG shows them: alice users)\n"
              "  to join it: sudo usermod -aG pellion \"$USER\", then log in again\n");

    // The library stops at the first socket file; a hung service needs no starting.
    EXPECT_EQ(unreachable_explanation(TW_STATUS_TIMED_OUT, {{"/a.sock", true, "", ""}, {"/b.sock", false, "", ""}}),
              "  socket tried:\n"
              "    /a.sock  (a socket is there)\n");
}

} // namespace

TEST(Output, CanRowsAndObjectWithAndWithoutBitTiming)
{
    const CanBusState passive{TW_CAN_STATE_ERROR_PASSIVE, 130, 2};
    EXPECT_EQ(detail_table(can_detail_rows(TW_INTERFACE_CAN_FD, CanSettings{500000, 875, 0, 0, 0}, passive)),
              "Bit rate        500 kbit/s\n"
              "Sample point    87.5 %\n"
              "Data bit rate   (none)\n"
              "Bus state       error-passive\n"
              "Error counters  tx 130, rx 2\n");
    // A virtual CAN has no timing: its state alone.
    EXPECT_EQ(detail_table(can_detail_rows(TW_INTERFACE_CAN, std::nullopt, CanBusState{})),
              "Bit rate        (no bit timing)\n"
              "Bus state       stopped\n"
              "Error counters  tx 0, rx 0\n");
    EXPECT_EQ(can_json(std::nullopt, CanBusState{}).dump(),
              R"({"bitrate":null,"sample_point":null,"data_bitrate":null,"data_sample_point":null,)"
              R"("state":"stopped","tx_errors":0,"rx_errors":0,"restart_ms":null})");
}

// What the service does not give (a link-down count, a substate) the demo set
// never shows; the kernel does.
TEST(Output, T1RowsAndObjectsWithEveryPartGiven)
{
    // Auto-negotiation (0) failed: no partner detected (substate 1), 3 losses.
    const EthDiagnostics down{std::nullopt, LinkDownReason{0, 1}, 3u};
    EXPECT_EQ(detail_table(diagnostics_rows(down)),
              "Link down reason  autoneg (no-partner-detected)\n"
              "Link down count   3\n");
    EXPECT_EQ(link_down_json(down.link_down).dump(), R"({"reason":"autoneg","detail":"no-partner-detected"})");
    EXPECT_EQ(detail_table(diagnostics_rows(EthDiagnostics{})), "");

    const CableTestReport report{CableTestState::done,
                                 {{0, CableTestResult::open, 1234u}, {1, CableTestResult::unknown, std::nullopt}}};
    EXPECT_EQ(detail_table(cable_test_rows(report)),
              "Pair A  open at 12.34 m\n"
              "Pair B  unknown\n");
    EXPECT_EQ(cable_pairs_json(report).dump(),
              R"([{"pair":"A","result":"open","fault_length_m":12.34},)"
              R"({"pair":"B","result":"unknown","fault_length_m":null}])");

    const PlcaReading alone{{true, 0, 8, 32, 1, 99}, true, std::nullopt};
    EXPECT_EQ(detail_table(plca_rows(alone)),
              "PLCA           on\n"
              "PLCA node      0 of 8\n"
              "PLCA TO timer  32\n"
              "PLCA burst     1, timer 99\n"
              "PLCA status    up\n");
    EXPECT_TRUE(plca_json(alone)["segment_problems"].is_null());
    EXPECT_TRUE(plca_json(std::nullopt).is_null());
}
