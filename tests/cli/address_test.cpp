// Addresses: parsing of DEVICE[/INTERFACE] and resolution against a listing.
#include <gtest/gtest.h>

#include "address.h"
#include "address_resolution.h"
#include "cli_error.h"

namespace {

using DKind = DeviceSelector::Kind;
using IKind = InterfaceSelector::Kind;

// One row of the parse table. Fields that a form does not set hold 0 or an empty name, and the
// device fields are compared for each row, so a parser that left a stray serial or name there
// would fail. The interface fields count only when has_interface is true.
struct ParseCase {
    const char *text;
    DKind device_kind;
    uint16_t index;
    uint64_t serial;
    const char *device_name;
    bool has_interface;
    IKind interface_kind;
    uint16_t interface_index;
    const char *interface_name;
};

TEST(AddressParse, AcceptsEveryForm)
{
    // Digits alone make an index, read as decimal, so "007" is 7; "-1" is not digits alone and
    // becomes a name. 65535 and 18446744073709551615 are the upper ends of the 16-bit index and
    // the 64-bit serial.
    const ParseCase cases[] = {
        {"0", DKind::Index, 0, 0, "", false, IKind::Index, 0, ""},
        {"65535", DKind::Index, 65535, 0, "", false, IKind::Index, 0, ""},
        {"007", DKind::Index, 7, 0, "", false, IKind::Index, 0, ""},
        {"serial:100231", DKind::Serial, 0, 100231, "", false, IKind::Index, 0, ""},
        {"serial:18446744073709551615", DKind::Serial, 0, UINT64_MAX, "", false, IKind::Index, 0, ""},
        {"Bench A", DKind::Name, 0, 0, "Bench A", false, IKind::Index, 0, ""},
        {"-1", DKind::Name, 0, 0, "-1", false, IKind::Index, 0, ""},
        {"0/3", DKind::Index, 0, 0, "", true, IKind::Index, 3, ""},
        {"serial:5/Port A", DKind::Serial, 0, 5, "", true, IKind::Name, 0, "Port A"},
        {"Bench A/1", DKind::Name, 0, 0, "Bench A", true, IKind::Index, 1, ""},
        // The last "/" splits, so a name may hold one on the device side.
        {"Rig/1/Port", DKind::Name, 0, 0, "Rig/1", true, IKind::Name, 0, "Port"},
        {"Ünit/Pört", DKind::Name, 0, 0, "Ünit", true, IKind::Name, 0, "Pört"},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        const Address a = parse_address(c.text);
        EXPECT_EQ(a.device.kind, c.device_kind);
        EXPECT_EQ(a.device.index, c.index);
        EXPECT_EQ(a.device.serial, c.serial);
        EXPECT_EQ(a.device.name, c.device_name);
        // Has to be fatal on a mismatch, because the checks below dereference the optional.
        ASSERT_EQ(a.interface_.has_value(), c.has_interface);
        if (c.has_interface) {
            EXPECT_EQ(a.interface_->kind, c.interface_kind);
            EXPECT_EQ(a.interface_->index, c.interface_index);
            EXPECT_EQ(a.interface_->name, c.interface_name);
        }
    }
}

TEST(AddressParse, RejectsMalformedAsUsageErrors)
{
    // Digits out of range are refused, not taken as a name: 65536 is one past the index limit,
    // 18446744073709551616 one past the serial limit. The "serial:" prefix commits the parser as
    // well, so "serial:12a" does not become a name. An empty part on either side of the slash is
    // refused too.
    const char *cases[] = {
        "", "/", "0/", "/1", "65536", "99999999999999999999", "0/65536",
        "serial:", "serial:12a", "serial:-1", "serial:18446744073709551616",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        try {
            parse_address(text);
            ADD_FAILURE() << "accepted";
        } catch (const CliError &error) {
            EXPECT_EQ(error.code(), ExitCode::Usage);
            EXPECT_FALSE(std::string(error.what()).empty());
        }
    }
}

// Listing shared by the name and serial lookups. Two devices are called "Twin" and differ in
// serial, which makes that name ambiguous while 1002 and 1003 stay unique.
const std::vector<DeviceSummary> devices{
    {0, "Bench A", 1001, {}},
    {1, "Twin", 1002, {}},
    {2, "Twin", 1003, {}},
    {3, "Bench D", 1004, {}},
};

DeviceSelector by_name(const std::string &name)
{
    DeviceSelector s;
    s.kind = DKind::Name;
    s.name = name;
    return s;
}

DeviceSelector by_serial(uint64_t serial)
{
    DeviceSelector s;
    s.kind = DKind::Serial;
    s.serial = serial;
    return s;
}

// Returns the code of a CliError thrown by f, or Ok when f returns normally. The message is
// written only on such an error, so a reused string otherwise keeps its earlier text. Other
// exceptions pass through and fail the test.
ExitCode failure_code(const std::function<void()> &f, std::string *message = nullptr)
{
    try {
        f();
    } catch (const CliError &error) {
        if (message)
            *message = error.what();
        return error.code();
    }
    return ExitCode::Ok;
}

TEST(AddressResolve, DeviceByIndexChecksTheCount)
{
    // Valid indexes run from 0 to count - 1, so with a count of 4 index 3 passes and 4 fails. A
    // count of 0 has no range to name, and the message leaves it out.
    EXPECT_EQ(resolve_device_index(3, 4), 3);
    std::string message;
    EXPECT_EQ(failure_code([] { resolve_device_index(4, 4); }, &message), ExitCode::NotFound);
    EXPECT_EQ(message, "no device 4: the service lists 4 devices (0 to 3)");
    EXPECT_EQ(failure_code([] { resolve_device_index(0, 0); }, &message), ExitCode::NotFound);
    EXPECT_EQ(message, "no device 0: the service lists 0 devices");
}

TEST(AddressResolve, DeviceByNameAndSerial)
{
    EXPECT_EQ(resolve_device_by_key(by_name("Bench D"), devices), 3);
    EXPECT_EQ(resolve_device_by_key(by_serial(1003), devices), 2);
    // Names compare exactly: no case folding, no trimming, no prefixes.
    for (const char *name : {"bench a", "Bench A ", "Bench", "Bench A/0"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure_code([&] { resolve_device_by_key(by_name(name), devices); }),
                  ExitCode::NotFound);
    }
    EXPECT_EQ(failure_code([] { resolve_device_by_key(by_serial(9), devices); }), ExitCode::NotFound);
}

TEST(AddressResolve, AmbiguousNameListsTheCandidates)
{
    std::string message;
    // Two matches are a usage error, unlike no match, which is NotFound. The message gives both
    // index and serial of the candidates, either of which can tell them apart.
    EXPECT_EQ(failure_code([] { resolve_device_by_key(by_name("Twin"), devices); }, &message),
              ExitCode::Usage);
    EXPECT_EQ(message, "the device name \"Twin\" is ambiguous: it matches devices 1 (serial:1002), "
                       "2 (serial:1003); address one by index or serial:N");
}

TEST(AddressResolve, Interfaces)
{
    const std::vector<InterfaceSummary> interfaces{
        {0, "Port A", TW_INTERFACE_T1}, {1, "CAN", TW_INTERFACE_CAN}, {2, "CAN", TW_INTERFACE_CAN_FD}};
    InterfaceSelector index;
    index.kind = IKind::Index;
    index.index = 2;
    // An index is checked against the count of 3 alone; the empty listing shows that it needs no
    // names. The name lookups below do pass the listing.
    EXPECT_EQ(resolve_interface(index, 5, 3, {}), 2);
    index.index = 3;
    std::string message;
    EXPECT_EQ(failure_code([&] { resolve_interface(index, 5, 3, {}); }, &message), ExitCode::NotFound);
    EXPECT_EQ(message, "no interface 3 on device 5: it has 3 interfaces");

    InterfaceSelector name;
    name.kind = IKind::Name;
    name.name = "Port A";
    EXPECT_EQ(resolve_interface(name, 5, 3, interfaces), 0);
    name.name = "port a";
    EXPECT_EQ(failure_code([&] { resolve_interface(name, 5, 3, interfaces); }), ExitCode::NotFound);
    name.name = "CAN";
    // Both interfaces called "CAN" match, and their differing types do not settle it. The
    // candidates are printed as device/interface, the form that an address takes.
    EXPECT_EQ(failure_code([&] { resolve_interface(name, 5, 3, interfaces); }, &message),
              ExitCode::Usage);
    EXPECT_EQ(message, "the interface name \"CAN\" on device 5 is ambiguous: it matches 5/1, 5/2; "
                       "address one by index");
}

TEST(ExitCodes, StatusesMapToTheirKind)
{
    EXPECT_EQ(exit_code_for_status(TW_STATUS_SUCCESS), ExitCode::Ok);
    // The kinds do not follow blocks of a hundred: 202 and 203 are NotFound, 204 and 205
    // Unreachable, 206 to 208 Refused.
    for (Ttw_status s : {100, 101, 102, 103, 104, 105, 106, 204, 205})
        EXPECT_EQ(exit_code_for_status(s), ExitCode::Unreachable) << s;
    for (Ttw_status s : {202, 203})
        EXPECT_EQ(exit_code_for_status(s), ExitCode::NotFound) << s;
    for (Ttw_status s : {10, 11, 12, 13, 206, 207, 208, 301, 303, 304, 1000, 2, 65535})
        EXPECT_EQ(exit_code_for_status(s), ExitCode::Refused) << s;

    const CliError error = CliError::from_status("tw_get_serial_number", 202);
    EXPECT_EQ(std::string(error.what()),
              "tw_get_serial_number failed: TW_STATUS_UNKNOWN_DEVICE (202)");
    EXPECT_EQ(error.code(), ExitCode::NotFound);
}

} // namespace
