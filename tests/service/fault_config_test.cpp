/*
 * Checks the [faults] table, which makes the service delay requests, answer them with a forced
 * failure or drop connections. Each test parses a small TOML text into a FaultInjection and asks
 * it what would happen to a given request. Broken tables must instead throw a TomlError with the
 * problem and its line.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/fault_config.h"
#include "base/toml_reading.h"

namespace {

using protocol::Operation;

// The text must contain a [faults] table: as_table gives a null pointer otherwise, and it is
// dereferenced here unchecked.
FaultInjection parse(const std::string &text)
{
    const toml::table config = parse_toml(text, "test.toml");
    return read_faults_table(*config["faults"].as_table());
}

// Device and interface default to 0, which is also a valid index, so a request for the first
// device looks like one where nothing was set.
protocol::Request request(Operation op, uint16_t device = 0, uint16_t interface_ = 0)
{
    protocol::Request r;
    r.op = op;
    r.device = device;
    r.interface_ = interface_;
    return r;
}

TEST(FaultInjection, ReadsEveryKnob)
{
    const FaultInjection faults = parse(R"(
[faults]
drop_connection_after = 3
[[faults.delay]]
operation = "tw_get_serial_number"
milliseconds = 250
[[faults.status]]
operation = "tw_get_interface_status"
status = "TW_STATUS_OPERATION_FAILED"
device = 1
interface = 2
[[faults.status]]
operation = "tw_get_device_name"
status = 106
)");
    EXPECT_EQ(faults.delay_for(request(Operation::get_serial_number)), std::chrono::milliseconds(250));
    // An operation without a delay rule gets zero, not an empty value.
    EXPECT_EQ(faults.delay_for(request(Operation::get_device_name)), std::chrono::milliseconds(0));

    EXPECT_EQ(faults.forced_status_for(request(Operation::get_interface_status, 1, 2)),
              TW_STATUS_OPERATION_FAILED);
    // A rule that names a device and an interface applies only if both match; here one differs, in
    // the next check the other.
    EXPECT_EQ(faults.forced_status_for(request(Operation::get_interface_status, 1, 3)), std::nullopt);
    EXPECT_EQ(faults.forced_status_for(request(Operation::get_interface_status, 0, 2)), std::nullopt);
    // This rule names no device, so it also applies to device 7. Its status was given as the
    // number 106, which is as good as the name.
    EXPECT_EQ(faults.forced_status_for(request(Operation::get_device_name, 7)), TW_STATUS_SOCKET_READ_ERROR);
    EXPECT_EQ(faults.forced_status_for(request(Operation::scan_for_devices)), std::nullopt);

    // With a limit of 3, a count of 2 keeps the connection and a count of 3 drops it.
    EXPECT_FALSE(faults.drops_connection(2));
    EXPECT_TRUE(faults.drops_connection(3));
    EXPECT_FALSE(faults.empty());
    EXPECT_TRUE(parse("[faults]").empty());
}

TEST(FaultInjection, DeviceRuleNeverMatchesAnOperationWithoutADevice)
{
    const FaultInjection faults = parse(R"(
[faults]
[[faults.status]]
operation = "tw_scan_for_devices"
status = 11
device = 0
)");
    // The request's device field is 0 and equals the rule's, but a scan has no device, so the
    // field means nothing and the rule must not apply.
    EXPECT_EQ(faults.forced_status_for(request(Operation::scan_for_devices)), std::nullopt);
}

TEST(FaultInjection, RefusesBrokenTablesNamingTheLine)
{
    struct Case {
        const char *text;
        const char *problem;
        uint32_t line;
    };
    const Case cases[] = {
        {"[faults]\nsurprise = 1\n", "unknown key \"surprise\" in the [faults] table", 2},
        {"[faults]\ndrop_connection_after = -1\n", "\"drop_connection_after\" is out of range", 2},
        {"[faults]\ndrop_connection_after = \"3\"\n", "\"drop_connection_after\" must be an integer", 2},
        {"[faults]\n[[faults.delay]]\noperation = \"tw_fly\"\nmilliseconds = 1\n", "unknown operation \"tw_fly\"", 3},
        {"[faults]\n[[faults.delay]]\noperation = \"tw_scan_for_devices\"\n",
         "a [[faults.delay]] entry lacks the key \"milliseconds\"", 2},
        {"[faults]\n[[faults.delay]]\noperation = \"tw_scan_for_devices\"\nmilliseconds = 600000\n",
         "\"milliseconds\" is out of range (0 to 60000)", 4},
        {"[faults]\n[[faults.status]]\noperation = \"tw_scan_for_devices\"\nstatus = \"TW_STATUS_NOPE\"\n",
         "unknown status \"TW_STATUS_NOPE\"", 4},
        {"[faults]\n[[faults.status]]\noperation = \"tw_scan_for_devices\"\nstatus = \"TW_STATUS_SUCCESS\"\n",
         "a forced status must be a failure", 4},
        {"[faults]\n[[faults.status]]\noperation = \"tw_get_num_interfaces\"\nstatus = 11\ndevice = 70000\n",
         "\"device\" is out of range", 5},
        {"[faults]\ndelay = 5\n", "\"delay\" must be an array of tables ([[faults.delay]])", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse(c.text);
            // Without this, a text that is wrongly accepted would pass unnoticed, since the checks
            // are in the handler.
            ADD_FAILURE() << "accepted";
        } catch (const TomlError &error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
            EXPECT_EQ(error.line(), c.line);
        }
    }
}

}  // namespace
