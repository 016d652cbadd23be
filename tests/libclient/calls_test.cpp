// The 17 functions against the demo set: results, persistence and every
// refusal the service or the library makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library_fixture.h"

namespace {
// Device numbers are positions in the demo set, and the tests hard-code interface numbers on top
// of them, such as 4 on the switch and 1 on the gateway. Reordering the demo set breaks both.
constexpr uint16_t kSwitch = 0;   // "Pellion T1 Switch 4": 4 x T1, T1S, BASE-T
constexpr uint16_t kGateway = 1;  // "Pellion Bus Gateway": T1 then CAN and LIN only
// Offers two speeds and both roles but leaves out 10 Mbit, so a refusal case can add that one bit
// to ask a T1 port for a speed it does not have.
constexpr uint16_t kAnegAll = TW_ETH_LINK_MODE_ANEG | TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_1000MBIT |
                              TW_ETH_LINK_MODE_LEADER | TW_ETH_LINK_MODE_FOLLOWER | TW_ETH_LINK_MODE_DUPLEX_FULL;
// Without the ANEG bit the word must name a single speed. Switch interface 0 accepts this word,
// and adding the 100 Mbit bit to it gives TW_STATUS_INVALID_COMBINATION.
constexpr uint16_t kFixed1000Leader =
    TW_ETH_LINK_MODE_1000MBIT | TW_ETH_LINK_MODE_LEADER | TW_ETH_LINK_MODE_DUPLEX_FULL;
} // namespace

using CallsTest = LibraryTest;

// Walks each interface of each scanned device and notes the types it meets, so the test checks the
// read calls and also that the demo set covers all the types.
TEST_F(CallsTest, DemoSetThroughEveryReadCall)
{
    uint16_t devices = 0;
    ASSERT_EQ(tw_scan_for_devices(&devices), TW_STATUS_SUCCESS);
    ASSERT_GE(devices, 3);

    // One slot for each type value from 0 to 6, ticked during the walk and checked after it.
    std::vector<bool> seen_type(7, false);
    for (uint16_t d = 0; d < devices; ++d) {
        EXPECT_FALSE(device_name(d).empty());
        char version[256];
        // Asserted because version starts uninitialised: after a failed call, strlen below would
        // read indeterminate bytes.
        ASSERT_EQ(tw_get_firmware_version(d, version, sizeof version), TW_STATUS_SUCCESS);
        EXPECT_GT(std::strlen(version), 0u);
        uint64_t serial = 0, firmware_ean = 0, hardware_ean = 0;
        ASSERT_EQ(tw_get_serial_number(d, &serial), TW_STATUS_SUCCESS);
        ASSERT_EQ(tw_get_firmware_ean(d, &firmware_ean), TW_STATUS_SUCCESS);
        ASSERT_EQ(tw_get_hardware_ean(d, &hardware_ean), TW_STATUS_SUCCESS);
        EXPECT_NE(serial, 0u);
        // An EAN-13 has 13 digits, but an integer drops leading zeros, so this also requires the
        // first digit to be nonzero.
        EXPECT_EQ(std::to_string(firmware_ean).size(), 13u);
        EXPECT_EQ(std::to_string(hardware_ean).size(), 13u);
        ASSERT_EQ(tw_identify_device(d), TW_STATUS_SUCCESS);

        uint16_t interfaces = 0;
        ASSERT_EQ(tw_get_num_interfaces(d, &interfaces), TW_STATUS_SUCCESS);
        ASSERT_GE(interfaces, 1);
        for (uint16_t i = 0; i < interfaces; ++i) {
            EXPECT_FALSE(interface_name(d, i).empty());
            Ttw_interface_status status{};
            // Replaces the zeros from the initialiser, because 0 is itself a valid type and a
            // record the call never filled would otherwise pass for a real one.
            std::memset(&status, 0xEE, sizeof status);
            ASSERT_EQ(tw_get_interface_status(d, i, &status), TW_STATUS_SUCCESS);
            // Must stop the test on failure, since type_ indexes the seven slots of seen_type next
            // and operator[] does not check bounds.
            ASSERT_LT(status.type_, 7);
            seen_type[status.type_] = true;
            if (i == 0) {
                EXPECT_EQ(status.type_, TW_INTERFACE_T1) << "interface 0 of device " << d;
            }
            // Starts nonzero so that the 0 expected from a non-Ethernet interface has to be
            // written by the call.
            uint16_t mode = 0xFFFF;
            ASSERT_EQ(tw_get_eth_interface_mode(d, i, &mode), TW_STATUS_SUCCESS);
            // Relies on the order of the type values: those up to TW_INTERFACE_T are Ethernet,
            // those above it are not.
            if (status.type_ > TW_INTERFACE_T) {
                EXPECT_EQ(mode, 0) << "a non-Ethernet interface answers 0";
            } else {
                EXPECT_NE(mode, 0);
            }
            ASSERT_EQ(tw_identify_interface(d, i), TW_STATUS_SUCCESS);
        }
    }
    for (int type = 0; type < 7; ++type)
        EXPECT_TRUE(seen_type[static_cast<size_t>(type)]) << "the demo set lacks interface type " << type;
}

TEST_F(CallsTest, NamesAndModesSurviveARestart)
{
    // The two escaped bytes are one UTF-8 character. A hex escape swallows any hex digits after
    // it, so the space is what ends \xA9 here.
    const std::string device = "Bench \xC3\xA9 left";  // non-ASCII on purpose
    ASSERT_EQ(tw_set_device_name(kSwitch, device.c_str()), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_interface_name(kSwitch, 2, "To the ECU"), TW_STATUS_SUCCESS);
    ASSERT_EQ(tw_set_eth_interface_mode(kSwitch, 0, kFixed1000Leader), TW_STATUS_SUCCESS);
    // Read once before the restart, so a later mismatch points to persistence and not to the
    // write.
    EXPECT_EQ(device_name(kSwitch), device);

    service.restart();
    // The library reconnects by itself: no second init.
    EXPECT_EQ(device_name(kSwitch), device);
    EXPECT_EQ(interface_name(kSwitch, 2), "To the ECU");
    uint16_t mode = 0;
    ASSERT_EQ(tw_get_eth_interface_mode(kSwitch, 0, &mode), TW_STATUS_SUCCESS);
    EXPECT_EQ(mode, kFixed1000Leader);
}

// The state is compared once, after all the cases, so a mismatch shows that some write got through
// but not which one. Only the switch's name and the name and mode of its interface 0 are compared;
// cases aimed elsewhere are checked by status alone.
TEST_F(CallsTest, RefusedWritesChangeNothing)
{
    // write is a plain function pointer, so the lambdas in the table cannot capture anything; they
    // use only literals and namespace constants.
    struct Case {
        const char *what;
        Ttw_status (*write)();
        Ttw_status expected;
    };
    // Each row breaks one rule. In the malformed name, 0xC3 opens a two-byte sequence but "(" is
    // 0x28, outside the continuation range 0x80 to 0xBF. The names of 64 and 5000 bytes must give
    // the same status, although the longer one also passes the protocol's text limit. The
    // std::string temporaries live until the call returns, so their c_str() pointers stay valid
    // for it.
    const Case cases[] = {
        {"empty name", [] { return tw_set_device_name(kSwitch, ""); }, TW_STATUS_INVALID_ARGUMENT},
        {"64-byte name", [] { return tw_set_device_name(kSwitch, std::string(64, 'n').c_str()); },
         TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT},
        {"name past the protocol's text limit", [] { return tw_set_device_name(kSwitch, std::string(5000, 'n').c_str()); },
         TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT},
        {"malformed UTF-8", [] { return tw_set_interface_name(kSwitch, 0, "bad \xC3("); }, TW_STATUS_INVALID_UTF8},
        {"control character", [] { return tw_set_interface_name(kSwitch, 0, "tab\there"); }, TW_STATUS_INVALID_ARGUMENT},
        {"null name", [] { return tw_set_device_name(kSwitch, nullptr); }, TW_STATUS_INVALID_ARGUMENT},
        {"modes on CAN", [] { return tw_set_eth_interface_mode(kGateway, 1, kAnegAll); }, TW_STATUS_INVALID_INTERFACE},
        {"10M on T1", [] { return tw_set_eth_interface_mode(kSwitch, 0, kAnegAll | TW_ETH_LINK_MODE_10MBIT); },
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"100M on T1S", [] { return tw_set_eth_interface_mode(kSwitch, 4, kFixed1000Leader); },
         TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"fixed with two speeds",
         [] { return tw_set_eth_interface_mode(kSwitch, 0, kFixed1000Leader | TW_ETH_LINK_MODE_100MBIT); },
         TW_STATUS_INVALID_COMBINATION},
        {"aneg without a role",
         [] { return tw_set_eth_interface_mode(kSwitch, 0, TW_ETH_LINK_MODE_ANEG | TW_ETH_LINK_MODE_100MBIT); },
         TW_STATUS_INVALID_COMBINATION},
        {"unknown device", [] { return tw_set_device_name(99, "x"); }, TW_STATUS_UNKNOWN_DEVICE},
        {"unknown interface", [] { return tw_set_interface_name(kSwitch, 99, "x"); }, TW_STATUS_UNKNOWN_INTERFACE},
    };
    const std::string name_before = device_name(kSwitch);
    const std::string port_before = interface_name(kSwitch, 0);
    uint16_t mode_before = 0;
    // Both mode reads are asserted because both variables start at 0: two failed reads would
    // compare equal and hide the failure.
    ASSERT_EQ(tw_get_eth_interface_mode(kSwitch, 0, &mode_before), TW_STATUS_SUCCESS);
    for (const Case &c : cases)
        EXPECT_EQ(c.write(), c.expected) << c.what;
    uint16_t mode_after = 0;
    ASSERT_EQ(tw_get_eth_interface_mode(kSwitch, 0, &mode_after), TW_STATUS_SUCCESS);
    EXPECT_EQ(mode_after, mode_before);
    EXPECT_EQ(device_name(kSwitch), name_before);
    EXPECT_EQ(interface_name(kSwitch, 0), port_before);
}

TEST_F(CallsTest, ReadRefusalsAndArgumentChecks)
{
    uint16_t count = 0;
    uint64_t number = 0;
    Ttw_interface_status status{};
    EXPECT_EQ(tw_get_num_interfaces(99, &count), TW_STATUS_UNKNOWN_DEVICE);
    EXPECT_EQ(tw_get_serial_number(99, &number), TW_STATUS_UNKNOWN_DEVICE);
    EXPECT_EQ(tw_get_interface_status(kSwitch, 99, &status), TW_STATUS_UNKNOWN_INTERFACE);
    EXPECT_EQ(tw_identify_interface(kSwitch, 99), TW_STATUS_UNKNOWN_INTERFACE);
    EXPECT_EQ(tw_identify_device(99), TW_STATUS_UNKNOWN_DEVICE);

    // Apart from the scan, these calls name a device that exists, so the null pointer is the only
    // reason left to refuse them.
    EXPECT_EQ(tw_scan_for_devices(nullptr), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(tw_get_num_interfaces(kSwitch, nullptr), TW_STATUS_INVALID_ARGUMENT);
    // The size is ample on purpose, so the answer concerns the pointer and not a buffer that is
    // too small.
    EXPECT_EQ(tw_get_device_name(kSwitch, nullptr, 256), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(tw_get_hardware_ean(kSwitch, nullptr), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(tw_get_interface_status(kSwitch, 0, nullptr), TW_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(tw_get_eth_interface_mode(kSwitch, 0, nullptr), TW_STATUS_INVALID_ARGUMENT);

    // The connection survives refusals: the next call simply works.
    EXPECT_EQ(tw_get_serial_number(kSwitch, &number), TW_STATUS_SUCCESS);
}

TEST_F(CallsTest, NameThatDoesNotFitTheBuffer)
{
    ASSERT_EQ(tw_set_device_name(kSwitch, "twelve bytes"), TW_STATUS_SUCCESS);
    // Longer than the 13 bytes needed, so a write past the stated size lands inside the vector,
    // where the X filling reveals it.
    std::vector<char> buffer(20, 'X');
    // 12 bytes plus the NUL need 13; 12 is one too few.
    EXPECT_EQ(tw_get_device_name(kSwitch, buffer.data(), 12), TW_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(buffer[0], '\0') << "left NUL-terminated";
    // Index 12 is the first byte beyond a stated size of 12.
    EXPECT_EQ(buffer[12], 'X') << "nothing written past the size";
    // With size 0 there is no room even for the NUL, yet the status is still "too small" and not
    // an invalid argument.
    EXPECT_EQ(tw_get_device_name(kSwitch, buffer.data(), 0), TW_STATUS_BUFFER_TOO_SMALL);
    // The exact fit, 12 characters plus the NUL, must succeed; this pins the boundary from the
    // other side.
    ASSERT_EQ(tw_get_device_name(kSwitch, buffer.data(), 13), TW_STATUS_SUCCESS);
    EXPECT_STREQ(buffer.data(), "twelve bytes");
}
