// How `pellionctl watch` follows a pushed event against a real service: it
// reads again only what the event names, and what it then knows is what a
// full read would find.
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "change_events.h"
#include "library_calls.h"
#include "service_fixture.h"
#include "watch_follow.h"

namespace {

// Device 0: a T1 port without a partner (a mode change leaves its link down)
// and a CAN port; device 1 beside it, so a full read is more than device 0.
const char *const two_devices = R"toml(
[[device]]
name = "Followed"
serial = 7007
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021

  [[device.interface]]
  name = "Port"
  type = "T1"
  mode = 0x0284

  [[device.interface]]
  name = "CAN"
  type = "CAN"

[[device]]
name = "Beside"
serial = 8008
firmware_version = "1.0"
firmware_ean = 4260123450113
hardware_ean = 4260123450120

  [[device.interface]]
  name = "Port"
  type = "T1"
  mode = 0x0284
)toml";

} // namespace

TEST(WatchFollow, AnEventIsFollowedByReadingOnlyWhatItNames)
{
    struct Case {
        const char *what;
        std::function<void(LibraryCalls &)> change;
        uint64_t calls;  // library calls to follow it
        std::string field;
    };
    const Case cases[] = {
        {"device renamed: its name", [](LibraryCalls &c) { c.set_device_name(0, "Renamed"); }, 1, "Name"},
        {"Ethernet interface renamed: its name, status record, configured mode, diagnostics and cable test",
         [](LibraryCalls &c) { c.set_interface_name(0, 0, "Uplink"); }, 5, "Name"},
        {"configured mode: the same five", [](LibraryCalls &c) { c.set_modes(0, 0, 0x0182); }, 5,
         "Configured mode(s)"},
        {"CAN interface renamed: name, status and mode, its bus state and its settings",
         [](LibraryCalls &c) { c.set_interface_name(0, 1, "Bus"); }, 5, "Name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ServiceFixture service(two_devices);
        service.start();
        LibraryCalls calls;
        FollowedDevices devices;
        devices.read_all(calls);
        const uint64_t full_read = calls.calls_made();

        ChangeEvents events;
        ASSERT_EQ(events.subscribe(), TW_STATUS_SUCCESS);
        c.change(calls);
        volatile std::sig_atomic_t never = 0;
        ASSERT_EQ(events.wait(never), ChangeEvents::Wait::changes);
        const uint64_t before = calls.calls_made();
        const std::vector<WatchChange> changes = devices.follow(calls, events.changes());

        EXPECT_EQ(calls.calls_made() - before, c.calls) << "a full read makes " << full_read;
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].field, c.field);
        FollowedDevices fresh;
        fresh.read_all(calls);
        EXPECT_EQ(devices.snapshot(), fresh.snapshot());
    }
}

TEST(WatchFollow, DevicesThatComeOrGoAreReadAnew)
{
    ServiceFixture service(two_devices);
    service.start();
    LibraryCalls calls;
    FollowedDevices devices;
    devices.read_all(calls);
    const WatchSnapshot all = devices.snapshot();
    const uint64_t full_read = calls.calls_made();

    // A device that came or went moves the indices: whatever else the events
    // name, everything is read again.
    const std::vector<Ttw_change> events = {{sizeof(Ttw_change), TW_CHANGE_DEVICE_VANISHED, TW_NO_INTERFACE, 7007},
                                            {sizeof(Ttw_change), TW_CHANGE_DEVICE_NAME, TW_NO_INTERFACE, 8008}};
    const uint64_t before = calls.calls_made();
    EXPECT_TRUE(devices.follow(calls, events).empty()) << "nothing changed in fact";
    EXPECT_EQ(calls.calls_made() - before, full_read);
    EXPECT_EQ(devices.snapshot(), all);

    // An event of a device never seen, or of a kind this watch does not know.
    for (const Ttw_change &odd : {Ttw_change{sizeof(Ttw_change), TW_CHANGE_DEVICE_NAME, TW_NO_INTERFACE, 9009},
                                  Ttw_change{sizeof(Ttw_change), 200, TW_NO_INTERFACE, 7007}}) {
        const uint64_t start = calls.calls_made();
        devices.follow(calls, {odd});
        EXPECT_EQ(calls.calls_made() - start, full_read);
    }
}
