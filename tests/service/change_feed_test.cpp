// What a subscriber is told: the changes between two sightings of the devices,
// as events, and when news from outside is read.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "config/config_parser.h"
#include "devices/simulated_backend.h"
#include "server/change_feed.h"
#include "server/look_schedule.h"

using protocol::Event;

namespace {

// Events about a device as a whole carry this value in place of an interface index.
constexpr uint16_t kDevice = TW_NO_INTERFACE;

// Two devices: 11 with an Ethernet and a CAN interface, 22 with one Ethernet.
DevicesSnapshot bench()
{
    InterfaceSnapshot ethernet{"Port", {TW_INTERFACE_T1, 0, TW_ETH_LINK_STATE_UP, 0, 0x84, 0x02, 0}, 0x0784, {}, {}, {}, {}, {}};
    InterfaceSnapshot can{"CAN", {TW_INTERFACE_CAN, 0, 0, 0, 0, 0, 0}, 0, CanSettings{500000, 875, 0, 0, 0},
                      CanBusState{TW_CAN_STATE_ERROR_ACTIVE, 0, 0}, {}, {}, {}};
    return {{11, "Left", {ethernet, can}}, {22, "Right", {ethernet}}};
}

} // namespace

TEST(ChangeFeed, EachDifferenceIsOneEventOfItsKind)
{
    struct Case {
        const char *what;
        std::function<void(DevicesSnapshot &)> change;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"nothing", [](DevicesSnapshot &) {}, {}},
        {"device renamed", [](DevicesSnapshot &s) { s[1].name = "Renamed"; }, {{TW_CHANGE_DEVICE_NAME, 22, kDevice}}},
        {"interface renamed", [](DevicesSnapshot &s) { s[0].interfaces[1].name = "Bus"; },
         {{TW_CHANGE_INTERFACE_NAME, 11, 1}}},
        {"configured mode", [](DevicesSnapshot &s) { s[1].interfaces[0].configured_mode = 0x0182; },
         {{TW_CHANGE_CONFIGURED_MODE, 22, 0}}},
        {"link down", [](DevicesSnapshot &s) { s[0].interfaces[0].status[2] = TW_ETH_LINK_STATE_DOWN; },
         {{TW_CHANGE_LINK, 11, 0}}},
        {"mode and link at once",
         [](DevicesSnapshot &s) {
             s[0].interfaces[0].configured_mode = 0x0284;
             s[0].interfaces[0].status[4] = 0x82;
         },
         {{TW_CHANGE_CONFIGURED_MODE, 11, 0}, {TW_CHANGE_LINK, 11, 0}}},
        {"CAN bus state", [](DevicesSnapshot &s) { s[0].interfaces[1].can_bus_state->state = TW_CAN_STATE_BUS_OFF; },
         {{TW_CHANGE_CAN, 11, 1}}},
        {"CAN settings", [](DevicesSnapshot &s) { s[0].interfaces[1].can_settings->bitrate = 250000; },
         {{TW_CHANGE_CAN, 11, 1}}},
        {"interface gone", [](DevicesSnapshot &s) { s[0].interfaces.pop_back(); }, {{TW_CHANGE_INTERFACES, 11, kDevice}}},
        {"another type at the same index",
         [](DevicesSnapshot &s) {
             s[1].interfaces[0].status[0] = TW_INTERFACE_T1S;
             s[1].interfaces[0].name = "Bus";
         },
         {{TW_CHANGE_INTERFACES, 22, kDevice}}},
        {"device vanished", [](DevicesSnapshot &s) { s.erase(s.begin()); }, {{TW_CHANGE_DEVICE_VANISHED, 11, kDevice}}},
        {"device appeared and one reordered",
         [](DevicesSnapshot &s) {
             std::swap(s[0], s[1]);
             s.push_back({33, "New", {}});
         },
         {{TW_CHANGE_DEVICE_APPEARED, 33, kDevice}}},
    };
    for (const Case &c : cases) {
        DevicesSnapshot after = bench();
        c.change(after);
        EXPECT_EQ(events_between(bench(), after), c.events) << c.what;
    }
}

TEST(LookSchedule, NewsIsReadAtMostOncePerGap)
{
    using namespace std::chrono_literals;
    const LookSchedule::Clock::time_point start{1s};
    LookSchedule schedule(20ms);
    ChangedParts one;
    one.interfaces.insert({11, 0});
    ChangedParts other;
    other.interfaces.insert({22, 3});

    EXPECT_FALSE(schedule.due()) << "nothing waits";
    EXPECT_TRUE(schedule.take(start).empty());

    schedule.add(one);
    ASSERT_TRUE(schedule.due());
    EXPECT_EQ(schedule.take(start).interfaces, one.interfaces) << "the first news is read at once";

    // However much comes inside the gap, it is read once, together, at its end.
    for (int i = 0; i < 1000; ++i)
        schedule.add(i % 2 ? one : other);
    EXPECT_EQ(schedule.due(), start + 20ms);
    EXPECT_TRUE(schedule.take(start + 19ms).empty());
    const ChangedParts together = schedule.take(start + 20ms);
    EXPECT_EQ(together.interfaces.size(), 2u);
    EXPECT_FALSE(schedule.due());

    schedule.add(one);
    schedule.forget();
    EXPECT_FALSE(schedule.due()) << "a look at everything covered it";
}

namespace {

// Simulated devices that count the status reads of each interface: what a
// look of the feed read.
class CountingBackend : public SimulatedBackend {
public:
    using SimulatedBackend::SimulatedBackend;
    Outcome read_interface_status(uint16_t device, uint16_t interface_, const PortFacts &port,
                                  Ttw_interface_status &status) override
    {
        ++reads[{device, interface_}];
        return SimulatedBackend::read_interface_status(device, interface_, port, status);
    }
    int total() const
    {
        int sum = 0;
        for (const auto &[where, count] : reads)
            sum += count;
        return sum;
    }
    std::map<std::pair<uint16_t, uint16_t>, int> reads;
};

// Device 10: a T1 port and three CAN members of one bus; device 20: two T1 ports.
const char *const feed_config = R"toml(
[[device]]
name = "Nodes"
serial = 10
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021

  [[device.interface]]
  name = "Port"
  type = "T1"

  [[device.interface]]
  name = "A"
  type = "CAN"

  [[device.interface]]
  name = "B"
  type = "CAN"

  [[device.interface]]
  name = "C"
  type = "CAN"

[[device]]
name = "Beside"
serial = 20
firmware_version = "1.0"
firmware_ean = 4260123450113
hardware_ean = 4260123450120

  [[device.interface]]
  name = "Left"
  type = "T1"

  [[device.interface]]
  name = "Right"
  type = "T1"

[[can_bus]]
name = "Bus"
members = [{ serial = 10, interface = 1 }, { serial = 10, interface = 2 }, { serial = 10, interface = 3 }]
)toml";

} // namespace

TEST(ChangeFeed, ALookReadsOnlyWhatMayHaveChanged)
{
    using namespace std::chrono_literals;
    const ConfigResult config = parse_config(feed_config, "feed.toml");
    ASSERT_TRUE(config.ok()) << config.error;
    CountingBackend backend(config.devices);
    const DeviceBackends backends{&backend};
    ChangeFeed feed;
    feed.start(backends);
    ASSERT_EQ(backend.total(), 6) << "the first sighting reads every interface";
    EXPECT_FALSE(feed.next_look()) << "every state holds";
    const auto now = std::chrono::steady_clock::now();

    // News of one interface: that interface alone, and news within the gap waits.
    backend.reads.clear();
    ChangedParts right;
    right.interfaces.insert({20, 1});
    feed.look_at(right);
    EXPECT_TRUE(feed.update(backends, now).empty());
    EXPECT_EQ(backend.reads, (std::map<std::pair<uint16_t, uint16_t>, int>{{{1, 1}, 1}}));
    feed.look_at(right);
    feed.update(backends, now + 5ms);
    EXPECT_EQ(backend.total(), 1) << "inside the gap nothing is read";
    ASSERT_TRUE(feed.next_look());
    feed.update(backends, *feed.next_look());
    EXPECT_EQ(backend.total(), 2) << "at its end the waiting news is read";

    // A CAN member out of step with its bus moves on by itself: only the
    // members whose state moves are read every 50 ms, nothing else.
    AppliedChange applied;
    ASSERT_EQ(backend.set_can_settings(0, 3, CanSettings{250000, 0, 0, 0, 0}, applied), TW_STATUS_SUCCESS);
    feed.look_at_everything();
    EXPECT_FALSE(feed.update(backends, now + 1s).empty());
    ASSERT_TRUE(feed.next_look()) << "a state that moves by itself is looked at again";
    backend.reads.clear();
    feed.update(backends, *feed.next_look());
    EXPECT_GT(backend.total(), 0);
    for (const auto &[where, count] : backend.reads)
        EXPECT_TRUE(where.first == 0 && where.second >= 1) << "read " << where.first << "/" << where.second;

    // Nobody listens: nothing is read, nothing is due.
    feed.stop();
    backend.reads.clear();
    feed.look_at(right);
    feed.look_at_everything();
    EXPECT_TRUE(feed.update(backends, now + 2s).empty());
    EXPECT_EQ(backend.total(), 0);
    EXPECT_FALSE(feed.next_look());
}
