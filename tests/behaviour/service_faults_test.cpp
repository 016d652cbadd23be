// Each fault the configuration can inject, provoked through the real library.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "scoped_library.h"
#include "protocol/messages.h"
#include "raw_socket.h"
#include "service_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kTwoDevices = R"(
[[device]]
name = "Unit A"
serial = 11
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021
  [[device.interface]]
  name = "Port A0"
  type = "T1"
  [[device.interface]]
  name = "Port A1"
  type = "T1"
[[device]]
name = "Unit B"
serial = 12
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021
  [[device.interface]]
  name = "Port B0"
  type = "T1"
)";

// Sets the library's deadline for the test's lifetime.
class CallTimeout {
public:
    explicit CallTimeout(const char *ms) { ::setenv("PELLION_CALL_TIMEOUT_MS", ms, 1); }
    ~CallTimeout() { ::unsetenv("PELLION_CALL_TIMEOUT_MS"); }
};

TEST(ServiceFaults, DelayHoldsBackOnlyThatOperation)
{
    ServiceFixture service(kTwoDevices + R"(
[faults]
[[faults.delay]]
operation = "tw_get_serial_number"
milliseconds = 400
)");
    service.start();
    ScopedLibrary library;
    uint64_t serial = 0;

    const auto start = Clock::now();
    EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS);
    EXPECT_GE(Clock::now() - start, milliseconds(400)) << "the reply came before the delay ran out";
    EXPECT_EQ(serial, 11u);
    uint16_t count = 0;
    EXPECT_EQ(tw_scan_for_devices(&count), TW_STATUS_SUCCESS);
    EXPECT_EQ(count, 2);
}

TEST(ServiceFaults, DelayBeyondTheDeadlineTimesOut)
{
    CallTimeout deadline("300");
    ServiceFixture service(kTwoDevices + R"(
[faults]
[[faults.delay]]
operation = "tw_get_firmware_ean"
milliseconds = 1500
)");
    service.start();
    ScopedLibrary library;
    uint64_t ean = 0;
    EXPECT_EQ(tw_get_firmware_ean(0, &ean), TW_STATUS_TIMED_OUT);
}

TEST(ServiceFaults, DelayedClientDoesNotHoldUpOthers)
{
    ServiceFixture service(kTwoDevices + R"(
[faults]
[[faults.delay]]
operation = "tw_get_hardware_ean"
milliseconds = 3000
)");
    service.start();
    // A second connection asks for the delayed operation and waits.
    RawSocket waiting(service.socket_path());
    ASSERT_TRUE(waiting.is_open());
    protocol::Request slow;
    slow.op = protocol::Operation::get_hardware_ean;
    ASSERT_TRUE(waiting.send(protocol::encode_framed(protocol::Hello{})));
    ASSERT_TRUE(waiting.send(protocol::encode_framed(slow)));

    // The library's deadline is the default 2 s: well inside the held reply.
    ScopedLibrary library;
    for (int i = 0; i < 20; ++i) {
        uint64_t serial = 0;
        ASSERT_EQ(tw_get_serial_number(1, &serial), TW_STATUS_SUCCESS) << "call " << i;
    }
}

TEST(ServiceFaults, ForcedStatusMatchesOperationDeviceAndInterface)
{
    ServiceFixture service(kTwoDevices + R"(
[faults]
[[faults.status]]
operation = "tw_get_device_name"
status = "TW_STATUS_OPERATION_FAILED"
device = 1
[[faults.status]]
operation = "tw_get_interface_status"
status = 12
device = 0
interface = 1
[[faults.status]]
operation = "tw_set_device_name"
status = "TW_STATUS_OPERATION_NOT_PERMITTED"
)");
    service.start();
    ScopedLibrary library;
    char name[256];
    EXPECT_EQ(tw_get_device_name(0, name, sizeof name), TW_STATUS_SUCCESS);
    EXPECT_EQ(tw_get_device_name(1, name, sizeof name), TW_STATUS_OPERATION_FAILED);

    Ttw_interface_status status{};
    EXPECT_EQ(tw_get_interface_status(0, 0, &status), TW_STATUS_SUCCESS);
    EXPECT_EQ(tw_get_interface_status(0, 1, &status), TW_STATUS_OPERATION_NOT_SUPPORTED_BY_DEVICE);
    EXPECT_EQ(tw_get_interface_status(1, 0, &status), TW_STATUS_SUCCESS);

    // A forced failure carries nothing out: the name stays.
    EXPECT_EQ(tw_set_device_name(0, "Changed"), TW_STATUS_OPERATION_NOT_PERMITTED);
    ASSERT_EQ(tw_get_device_name(0, name, sizeof name), TW_STATUS_SUCCESS);
    EXPECT_STREQ(name, "Unit A");
}

TEST(ServiceFaults, ConnectionDroppedAfterNRequestsAndTheLibraryReconnects)
{
    ServiceFixture service(kTwoDevices + R"(
[faults]
drop_connection_after = 3
)");
    service.start();
    ScopedLibrary library;
    uint64_t serial = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SUCCESS) << "request " << i;
        EXPECT_EQ(tw_get_serial_number(0, &serial), TW_STATUS_SOCKET_READ_ERROR);
    }
    EXPECT_NE(service.log().find("injected fault: dropping the connection after 3 requests"), std::string::npos)
        << service.log();
}

TEST(ServiceFaults, BrokenFaultTableStopsTheStart)
{
    ServiceFixture service(kTwoDevices + "[faults]\n[[faults.delay]]\noperation = \"tw_nap\"\nmilliseconds = 5\n");
    EXPECT_NE(service.run_until_exit(), 0);
    const auto operation_line = std::count(kTwoDevices.begin(), kTwoDevices.end(), '\n') + 3;
    EXPECT_NE(service.log().find("config.toml:" + std::to_string(operation_line) + ": unknown operation \"tw_nap\""),
              std::string::npos)
        << service.log();
}

}  // namespace
