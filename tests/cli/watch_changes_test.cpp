// What `pellionctl watch` prints between two snapshots, without a service:
// the changes found, rendered as the text lines a user reads.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "watch_changes.h"
#include "watch_lines.h"

namespace {

// An interface's status record says the link state and the running mode.
void set_link(InterfaceSnapshot &port, Ttw_eth_link_state state, uint16_t running)
{
    Ttw_interface_status record = port.status_record();
    record.phy_interface.eth.link_state = state;
    record.phy_interface.eth.link_mode = running;
    port.set_status_record(record);
}

InterfaceSnapshot port(const std::string &name, Ttw_interface_type type = TW_INTERFACE_T1,
                       Ttw_eth_link_state state = TW_ETH_LINK_STATE_UP, uint16_t running = 0x0284,
                       uint16_t configured = 0x0284)
{
    InterfaceSnapshot port;
    port.name = name;
    Ttw_interface_status record{};
    record.type_ = type;
    port.set_status_record(record);
    set_link(port, state, running);
    port.configured_mode = configured;
    if (type >= TW_INTERFACE_CAN && type <= TW_INTERFACE_CAN_XL)
        port.can_bus_state = CanBusState{TW_CAN_STATE_ERROR_ACTIVE, 0, 0};
    return port;
}

// Two devices: a switch with an Ethernet port and a CAN port, and a gateway.
WatchSnapshot bench()
{
    return {{1001, "Switch", {port("T1 Port 1"), port("CAN 1", TW_INTERFACE_CAN, 0, 0, 0)}},
            {2002, "Gateway", {port("T1 Port 1")}}};
}

std::vector<std::string> text_lines(const std::vector<WatchChange> &changes)
{
    std::vector<std::string> text;
    for (const WatchChange &change : changes)
        text.push_back(change_text_line("T", change));
    return text;
}

std::vector<std::string> lines(const WatchSnapshot &before, const WatchSnapshot &after)
{
    return text_lines(snapshot_changes(before, after));
}

// One edit and the lines it must produce. The edit is a plain function pointer, so its lambda
// cannot capture anything and works only on the snapshot passed in.
struct DiffCase {
    const char *name;
    void (*edit)(WatchSnapshot &);
    std::vector<std::string> expected;
};

const DiffCase diff_cases[] = {
    {"nothing", [](WatchSnapshot &) {}, {}},
    {"device renamed", [](WatchSnapshot &s) { s[0].name = "Bench switch"; },
     {"T serial:1001 Name: \"Switch\" -> \"Bench switch\""}},
    {"interface renamed", [](WatchSnapshot &s) { s[1].interfaces[0].name = "Uplink"; },
     {"T serial:2002/0 Name: \"T1 Port 1\" -> \"Uplink\""}},
    {"configured modes", [](WatchSnapshot &s) { s[0].interfaces[0].configured_mode = 0x0182; },
     {"T serial:1001/0 Configured mode(s): 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER -> 100MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER"}},
    {"running mode", [](WatchSnapshot &s) { set_link(s[0].interfaces[0], TW_ETH_LINK_STATE_UP, 0x0182); },
     {"T serial:1001/0 Link mode: 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER -> 100MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER"}},
    {"link down", [](WatchSnapshot &s) { set_link(s[0].interfaces[0], TW_ETH_LINK_STATE_DOWN, 0x0284); },
     {"T serial:1001/0 Link state: Link up -> Link down",
      "T serial:1001/0 Link mode: 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER -> (link down)"}},
    // A CAN interface has no link fields: their words mean nothing.
    {"CAN words ignored", [](WatchSnapshot &s) { set_link(s[0].interfaces[1], 0, 0x0284); }, {}},
    // The bus state is watched; its counters move with every error and are not.
    {"bus state", [](WatchSnapshot &s) { s[0].interfaces[1].can_bus_state = {TW_CAN_STATE_BUS_OFF, 256, 0}; },
     {"T serial:1001/1 Bus state: error-active -> bus-off"}},
    {"error counters", [](WatchSnapshot &s) { s[0].interfaces[1].can_bus_state = {TW_CAN_STATE_ERROR_ACTIVE, 8, 1}; }, {}},
    {"bus state unreadable", [](WatchSnapshot &s) { s[0].interfaces[1].can_bus_state.reset(); }, {}},
    // Matched by serial number: another order is no change.
    {"devices reordered", [](WatchSnapshot &s) { std::swap(s[0], s[1]); }, {}},
    {"device vanished", [](WatchSnapshot &s) { s.erase(s.begin()); }, {"T serial:1001 vanished: \"Switch\""}},
    {"device appeared", [](WatchSnapshot &s) { s.push_back({3003, "Probe", {}}); },
     {"T serial:3003 appeared: \"Probe\""}},
    {"interface vanished", [](WatchSnapshot &s) { s[0].interfaces.pop_back(); },
     {"T serial:1001/1 vanished: \"CAN 1\""}},
    {"interface appeared", [](WatchSnapshot &s) { s[1].interfaces.push_back(port("LIN", TW_INTERFACE_LIN)); },
     {"T serial:2002/1 appeared: \"LIN\""}},
    {"interface replaced by another type",
     [](WatchSnapshot &s) { s[0].interfaces[1] = port("CAN 1", TW_INTERFACE_CAN_FD, 0, 0, 0); },
     {"T serial:1001/1 vanished: \"CAN 1\"", "T serial:1001/1 appeared: \"CAN 1\""}},
    {"two changes on two devices",
     [](WatchSnapshot &s) {
         s[0].name = "A";
         set_link(s[1].interfaces[0], TW_ETH_LINK_STATE_DOWN, 0x0284);
     },
     {"T serial:1001 Name: \"Switch\" -> \"A\"", "T serial:2002/0 Link state: Link up -> Link down",
      "T serial:2002/0 Link mode: 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER -> (link down)"}},
};

TEST(WatchChanges, OneLinePerChangedField)
{
    for (const DiffCase &c : diff_cases) {
        SCOPED_TRACE(c.name);
        // A fresh snapshot for each case keeps one edit from leaking into the next; the "before"
        // side is likewise built anew.
        WatchSnapshot after = bench();
        c.edit(after);
        EXPECT_EQ(lines(bench(), after), c.expected);
    }
}

TEST(WatchChanges, WatchedPartFollowsOneDeviceOrInterface)
{
    WatchSnapshot after = bench();
    after[0].name = "A";
    after[0].interfaces[0].configured_mode = 0x0182;
    after[0].interfaces[1].name = "CAN One";
    after[1].name = "B";
    const std::vector<WatchChange> changes = snapshot_changes(bench(), after);

    EXPECT_EQ(text_lines(watched_part(changes, 1001, 1)),
              (std::vector<std::string>{"T serial:1001 Name: \"Switch\" -> \"A\"",
                                        "T serial:1001/1 Name: \"CAN 1\" -> \"CAN One\""}));
    EXPECT_EQ(text_lines(watched_part(changes, 2002, std::nullopt)),
              (std::vector<std::string>{"T serial:2002 Name: \"Gateway\" -> \"B\""}));
    // The watched device going away is one line; its return another.
    EXPECT_EQ(text_lines(watched_part(snapshot_changes(bench(), {}), 2002, std::nullopt)),
              (std::vector<std::string>{"T serial:2002 vanished: \"Gateway\""}));
}

TEST(WatchLines, JsonObjectPerLine)
{
    WatchSnapshot after = bench();
    after[0].interfaces[0].configured_mode = 0x0182;
    after.push_back({3003, "Probe", {}});
    const std::vector<WatchChange> changes = snapshot_changes(bench(), after);
    ASSERT_EQ(changes.size(), 2u);

    const auto changed = nlohmann::json::parse(change_json_line("T", changes[0]));
    EXPECT_EQ(changed, nlohmann::json::parse(R"({"time": "T", "event": "changed", "serial_number": 1001,
        "interface": 0, "name": "T1 Port 1", "field": "configured_modes",
        "before": "1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER", "after": "100MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER"})"));
    const auto appeared = nlohmann::json::parse(change_json_line("T", changes[1]));
    EXPECT_EQ(appeared, nlohmann::json::parse(
                            R"({"time": "T", "event": "appeared", "serial_number": 3003, "interface": null,
                                "name": "Probe"})"));
    EXPECT_EQ(nlohmann::json::parse(service_json_line("T", false, "no socket")),
              nlohmann::json::parse(R"({"time": "T", "event": "service_unreachable", "reason": "no socket"})"));
    EXPECT_EQ(nlohmann::json::parse(service_json_line("T", true, "")),
              nlohmann::json::parse(R"({"time": "T", "event": "service_reachable"})"));
    EXPECT_EQ(change_json_line("T", changes[0]).find('\n'), std::string::npos);
}

TEST(WatchLines, TimestampIsIso8601WithMillisecondsAndOffset)
{
    const char *previous = std::getenv("TZ");
    // Copied because setenv() below may invalidate the pointer getenv() returned. Afterwards
    // previous is only tested for null, which tells an unset variable from an empty one.
    const std::string saved = previous ? previous : "";
    struct Case {
        const char *zone;
        const char *expected;
    };
    // POSIX zone strings count hours west of UTC as positive, so XST-5:30 lies east and prints
    // +05:30, while XST3 prints -03:00.
    const Case cases[] = {{"UTC0", "1970-01-02T00:00:01.250+00:00"},
                          {"XST-5:30", "1970-01-02T05:30:01.250+05:30"},
                          {"XST3", "1970-01-01T21:00:01.250-03:00"}};
    for (const Case &c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        // 86401250 ms is one day, one second and 250 ms after the epoch: 00:00:01.250 on 2 January
        // in UTC, and 21:00:01.250 on 1 January three hours west.
        const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(86401250));
        EXPECT_EQ(watch_timestamp(when), c.expected) << c.zone;
    }
    // Restores the zone for later tests in this process. A variable that was unset is removed
    // again rather than left empty, and tzset() makes the C library take up the restored value.
    if (previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
