// The one change model: what differs between two snapshots of the devices.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "tidewell/device_snapshot.h"

namespace {

using Kind = DeviceChange::Kind;
constexpr uint16_t kDevice = TW_NO_INTERFACE;

InterfaceSnapshot port(const char *name, Ttw_interface_type type)
{
    InterfaceSnapshot snapshot;
    snapshot.name = name;
    snapshot.status = {type, 0, TW_ETH_LINK_STATE_UP, 0, 0x84, 0x02, 0};
    snapshot.configured_mode = 0x0784;
    return snapshot;
}

// Two devices: 11 with an Ethernet and a CAN interface, 22 with one Ethernet.
DevicesSnapshot bench()
{
    InterfaceSnapshot can = port("CAN", TW_INTERFACE_CAN);
    can.status = {TW_INTERFACE_CAN, 0, 0, 0, 0, 0, 0};
    can.configured_mode = 0;
    can.can_settings = CanSettings{500000, 875, 0, 0, 0};
    can.can_bus_state = CanBusState{TW_CAN_STATE_ERROR_ACTIVE, 0, 0};
    return {{11, "Left", {port("Port", TW_INTERFACE_T1), can}}, {22, "Right", {port("Port", TW_INTERFACE_T1)}}};
}

std::string text_of(const std::vector<DeviceChange> &changes)
{
    std::string text;
    for (const DeviceChange &change : changes)
        text += "(" + std::to_string(static_cast<int>(change.kind)) + " " + std::to_string(change.serial) + " " +
                std::to_string(change.interface_) + ")";
    return text;
}

} // namespace

TEST(DeviceSnapshot, EachDifferenceIsOneChangeOfItsKind)
{
    struct Case {
        const char *what;
        std::function<void(DevicesSnapshot &)> change;
        std::vector<DeviceChange> changes;
    };
    const Case cases[] = {
        {"nothing", [](DevicesSnapshot &) {}, {}},
        {"device renamed", [](DevicesSnapshot &s) { s[1].name = "Renamed"; }, {{Kind::DeviceName, 22, kDevice}}},
        {"interface renamed", [](DevicesSnapshot &s) { s[0].interfaces[1].name = "Bus"; },
         {{Kind::InterfaceName, 11, 1}}},
        {"configured mode", [](DevicesSnapshot &s) { s[1].interfaces[0].configured_mode = 0x0182; },
         {{Kind::ConfiguredMode, 22, 0}}},
        {"link down", [](DevicesSnapshot &s) { s[0].interfaces[0].status[2] = TW_ETH_LINK_STATE_DOWN; },
         {{Kind::Link, 11, 0}}},
        {"everything of one device at once, in a fixed order",
         [](DevicesSnapshot &s) {
             s[0].interfaces[0].status[4] = 0x82;
             s[0].interfaces[0].configured_mode = 0x0284;
             s[0].interfaces[0].name = "Uplink";
             s[0].name = "Both";
         },
         {{Kind::DeviceName, 11, kDevice}, {Kind::InterfaceName, 11, 0}, {Kind::ConfiguredMode, 11, 0},
          {Kind::Link, 11, 0}}},
        {"CAN bus state", [](DevicesSnapshot &s) { s[0].interfaces[1].can_bus_state->state = TW_CAN_STATE_BUS_OFF; },
         {{Kind::Can, 11, 1}}},
        {"CAN settings", [](DevicesSnapshot &s) { s[0].interfaces[1].can_settings->bitrate = 250000; },
         {{Kind::Can, 11, 1}}},
        {"CAN bus state no longer known", [](DevicesSnapshot &s) { s[0].interfaces[1].can_bus_state.reset(); },
         {{Kind::Can, 11, 1}}},
        {"interface gone", [](DevicesSnapshot &s) { s[0].interfaces.pop_back(); },
         {{Kind::InterfaceVanished, 11, 1}}},
        {"interface added", [](DevicesSnapshot &s) { s[1].interfaces.push_back(port("Extra", TW_INTERFACE_T1S)); },
         {{Kind::InterfaceAppeared, 22, 1}}},
        {"another type at the same index is another interface, whatever else differs",
         [](DevicesSnapshot &s) {
             s[1].interfaces[0].status[0] = TW_INTERFACE_T1S;
             s[1].interfaces[0].name = "Bus";
         },
         {{Kind::InterfaceVanished, 22, 0}, {Kind::InterfaceAppeared, 22, 0}}},
        {"device vanished", [](DevicesSnapshot &s) { s.erase(s.begin()); }, {{Kind::DeviceVanished, 11, kDevice}}},
        {"devices matched by serial number, not by place",
         [](DevicesSnapshot &s) {
             std::swap(s[0], s[1]);
             s.push_back({33, "New", {}});
         },
         {{Kind::DeviceAppeared, 33, kDevice}}},
        {"appeared and changed in the order seen, vanished last",
         [](DevicesSnapshot &s) {
             s.erase(s.begin());
             s.insert(s.begin(), {44, "First", {}});
             s[1].name = "Changed";
         },
         {{Kind::DeviceAppeared, 44, kDevice}, {Kind::DeviceName, 22, kDevice}, {Kind::DeviceVanished, 11, kDevice}}},
    };
    for (const Case &c : cases) {
        DevicesSnapshot after = bench();
        c.change(after);
        const std::vector<DeviceChange> changes = changes_between(bench(), after);
        EXPECT_EQ(changes, c.changes) << c.what << ": " << text_of(changes);
    }
}

TEST(DeviceSnapshot, StatusRecordRoundTrips)
{
    Ttw_interface_status record{};
    record.type_ = TW_INTERFACE_T1;
    record.phy_interface.eth.link_state = TW_ETH_LINK_STATE_UP;
    record.phy_interface.eth.link_mode = 0x0284;
    InterfaceSnapshot snapshot;
    snapshot.set_status_record(record);
    EXPECT_EQ(snapshot.type(), TW_INTERFACE_T1);
    EXPECT_EQ(snapshot.status_record().phy_interface.eth.link_state, TW_ETH_LINK_STATE_UP);
    EXPECT_EQ(snapshot.status_record().phy_interface.eth.link_mode, 0x0284);
}
