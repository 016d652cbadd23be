// The detail list: device view, interface view, error view.
#include <QTreeWidget>

#include "update_bracket.h"
#include "window_fixture.h"

using fake_api::Call;
using fake_api::state;

namespace {

// Changes made to the fake devices after SetUp are picked up by the next fill, since the detail
// list reads its values anew each time.
class DetailListTest : public WindowTest {
protected:
    // 27 devices so that index 26 exists; device 26 has one interface per type.
    void SetUp() override
    {
        WindowTest::SetUp();
        for (int d = 0; d < 27; ++d)
            state().devices.push_back(fake_device("Device " + std::to_string(d), {"IF0"}));
        fake_api::Device &device = state().devices[26];
        device.serial = 1234;
        device.firmware_ean = 255;
        device.hardware_ean = 0;
        // The percent sequences must appear in the row unchanged; they would be mangled if the
        // text were used as a format string.
        device.firmware_version = "1.2 build 100%d%s";
        refresh();
        clearRecords();
    }

    // An interface index of -1 stands for the device node itself. Selecting a node does not fill
    // the list, so the click handler is called explicitly before the rows are returned as
    // "name=value" strings.
    QStringList fillFor(int device, int interface_ = -1)
    {
        select(device, interface_);
        form->DeviceTreeviewClick();
        return rows_of(form->InterfaceDetailList);
    }
};

// Rows and calls follow different orders: the serial number is read fourth but shown first. The
// identify call contributes no row, and the device id is the index in hex, so 26 becomes 1A.
TEST_F(DetailListTest, DeviceViewReadsInOrderAndFormatsItsRows)
{
    EXPECT_EQ(fillFor(26), (QStringList{"Serial number=1234", "Firmware version=1.2 build 100%d%s",
                                        "Firmware EAN=FF", "Hardware EAN=0", "Device id=1A"}));
    const std::vector<Call> expected{
        {"tw_identify_device", {26}, {}},       {"tw_get_firmware_ean", {26}, {}},
        {"tw_get_hardware_ean", {26}, {}},      {"tw_get_serial_number", {26}, {}},
        {"tw_get_firmware_version", {26, 256}, {}},
    };
    EXPECT_EQ(state().calls, expected);
    EXPECT_TRUE(lines.empty());

    EXPECT_EQ(fillFor(0).last(), "Device id=0");
}

TEST_F(DetailListTest, SerialNumberIsShownUnsigned)
{
    // This value is 2^63, which a signed 64-bit conversion would show as negative; the all-ones
    // value further down would become -1.
    state().devices[3].serial = 0x8000000000000000ull;
    EXPECT_EQ(fillFor(3).first(), "Serial number=9223372036854775808");
    state().devices[3].serial = ~0ull;
    EXPECT_EQ(fillFor(3).first(), "Serial number=18446744073709551615");
}

TEST_F(DetailListTest, EanIsUpperCaseHexWithoutPrefix)
{
    // The hex digits of this value happen to be all decimal, so the row repeats them literally.
    // The all-ones value covers the letters and the full 16-digit width.
    state().devices[3].firmware_ean = 0x4006381333931ull;
    state().devices[3].hardware_ean = ~0ull;
    const QStringList rows = fillFor(3);
    EXPECT_EQ(rows[2], "Firmware EAN=4006381333931");
    EXPECT_EQ(rows[3], "Hardware EAN=FFFFFFFFFFFFFFFF");
}

// The link state and link mode are delivered by the status read, the configured word by the
// separate mode read. Giving the two words different values shows which one feeds which row.
struct InterfaceCase {
    const char *name;
    Ttw_interface_type type;
    Ttw_eth_link_state linkState;
    uint16_t linkMode;
    uint16_t configured;
    QStringList rows;
};

// The fixture already derives from the gtest Test class, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class InterfaceView : public DetailListTest, public ::testing::WithParamInterface<InterfaceCase> {};

TEST_P(InterfaceView, RowsFollowTypeAndLinkState)
{
    const InterfaceCase &c = GetParam();
    fake_api::Interface &i = state().devices[5].interfaces[0];
    i.status = fake_api::eth_status(c.type, c.linkState, c.linkMode);
    i.mode = c.configured;

    EXPECT_EQ(fillFor(5, 0), c.rows);
    // Both reads are made for each type in the table, even for CAN and LIN, where the mode is not
    // shown.
    EXPECT_EQ(fake_api::call_names(),
              (std::vector<std::string>{"tw_get_interface_status", "tw_get_eth_interface_mode"}));
    EXPECT_EQ(state().calls[0].args, (std::vector<uint64_t>{5, 0}));
}

// The link mode is decoded only when the link is up; an unknown state such as 2 also gives "(link
// down)". The word 0x80 alone prints FULL_DUPLEX, and 0x282, with two more bits, adds 100MBIT and
// LINK_MODE_LEADER. A word of 0 leaves the value empty. Types that are not Ethernet or not known
// stop after the type row.
INSTANTIATE_TEST_SUITE_P(
    Types, InterfaceView,
    ::testing::Values(
        InterfaceCase{"t1_up", TW_INTERFACE_T1, TW_ETH_LINK_STATE_UP, 0x282, 0x786,
                      {"Type=100/1000 BASE-T1 Ethernet", "Link state=Link up",
                       "Link mode=100MBIT | FULL_DUPLEX | LINK_MODE_LEADER",
                       "Configured mode(s)=100MBIT | 1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER | "
                       "LINK_MODE_FOLLOWER | ANEG"}},
        InterfaceCase{"t1s_down", TW_INTERFACE_T1S, TW_ETH_LINK_STATE_DOWN, 0x282, 0x184,
                      {"Type=10BASE-T1S Ethernet", "Link state=Link down", "Link mode=(link down)",
                       "Configured mode(s)=1000MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER"}},
        InterfaceCase{"t_up_mode_0", TW_INTERFACE_T, TW_ETH_LINK_STATE_UP, 0, 0,
                      {"Type=10/100/1000 BASE-T Ethernet", "Link state=Link up", "Link mode=",
                       "Configured mode(s)="}},
        InterfaceCase{"t1_unknown_state", TW_INTERFACE_T1, 2, 0x282, 0x80,
                      {"Type=100/1000 BASE-T1 Ethernet", "Link state=Unknown link state",
                       "Link mode=(link down)", "Configured mode(s)=FULL_DUPLEX"}},
        InterfaceCase{"can", TW_INTERFACE_CAN, 1, 0x282, 0, {"Type=CAN"}},
        InterfaceCase{"can_fd", TW_INTERFACE_CAN_FD, 0, 0, 0, {"Type=CAN FD"}},
        InterfaceCase{"can_xl", TW_INTERFACE_CAN_XL, 0, 0, 0, {"Type=CAN XL"}},
        InterfaceCase{"lin", TW_INTERFACE_LIN, 0, 0, 0, {"Type=LIN"}},
        InterfaceCase{"type_7", 7, 1, 0x282, 0x282, {"Type=Unknown type"}},
        InterfaceCase{"type_255", 255, 1, 0x282, 0x282, {"Type=Unknown type"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct FailureCase {
    const char *function;
    bool deviceNode;
    size_t callsMade;  // the failing call is the last one made
    const char *message;
};

class ErrorView : public DetailListTest, public ::testing::WithParamInterface<FailureCase> {};

// The first fill succeeds, so the error row has to replace existing rows instead of joining them.
// The failing read must also end the sequence, which the call count and the last call confirm.
TEST_P(ErrorView, AFailedReadShowsOneErrorRowNamingTheFunction)
{
    const FailureCase &c = GetParam();
    fillFor(2, c.deviceNode ? -1 : 0);  // fills the list with regular rows first
    clearRecords();
    state().forced_status[c.function] = TW_STATUS_UNKNOWN_DEVICE;

    EXPECT_EQ(fillFor(2, c.deviceNode ? -1 : 0), QStringList{QString("Error=") + c.message});
    // The log line carries the numeric status, while the row shows the status by name.
    EXPECT_EQ(lines, std::vector<QString>{QString(c.function) + " -> 202"});
    EXPECT_EQ(state().calls.size(), c.callsMade);
    EXPECT_EQ(state().calls.back().function, c.function);
}

// The call counts mirror the read order: identify is the first of five device reads and the
// firmware version the fifth, while an interface has just two reads.
INSTANTIATE_TEST_SUITE_P(
    Functions, ErrorView,
    ::testing::Values(
        FailureCase{"tw_identify_device", true, 1,
                    "tw_identify_device returned error: TW_STATUS_UNKNOWN_DEVICE"},
        FailureCase{"tw_get_firmware_ean", true, 2,
                    "tw_get_firmware_ean returned error: TW_STATUS_UNKNOWN_DEVICE"},
        FailureCase{"tw_get_hardware_ean", true, 3,
                    "tw_get_hardware_ean returned error: TW_STATUS_UNKNOWN_DEVICE"},
        FailureCase{"tw_get_serial_number", true, 4,
                    "tw_get_serial_number returned error: TW_STATUS_UNKNOWN_DEVICE"},
        FailureCase{"tw_get_firmware_version", true, 5,
                    "tw_get_firmware_version returned error: TW_STATUS_UNKNOWN_DEVICE"},
        FailureCase{"tw_get_interface_status", false, 1,
                    "tw_get_interface_status returned error: TW_STATUS_UNKNOWN_DEVICE"},
        FailureCase{"tw_get_eth_interface_mode", false, 2,
                    "tw_get_eth_interface_mode returned error: TW_STATUS_UNKNOWN_DEVICE"}),
    [](const auto &info) { return std::string(info.param.function); });

// A LIN interface shows nothing from the mode read, yet its failure still discards the type
// already obtained and leaves the error alone.
TEST_F(DetailListTest, LinWhoseModeReadFailsShowsOnlyTheErrorRow)
{
    state().devices[4].interfaces[0].status.type_ = TW_INTERFACE_LIN;
    state().forced_status["tw_get_eth_interface_mode"] = TW_STATUS_OPERATION_FAILED;
    EXPECT_EQ(fillFor(4, 0),
              QStringList{"Error=tw_get_eth_interface_mode returned error: TW_STATUS_OPERATION_FAILED"});
}

TEST_F(DetailListTest, AnErrorViewIsReplacedByTheNextSuccessfulFill)
{
    state().forced_status["tw_get_serial_number"] = TW_STATUS_TIMED_OUT;
    ASSERT_EQ(fillFor(7).size(), 1);
    state().forced_status.clear();
    EXPECT_EQ(fillFor(7, 0).first(), "Type=100/1000 BASE-T1 Ethernet");
}

TEST_F(DetailListTest, NoSelectionMeansNoCallAndUnchangedRows)
{
    const QStringList before = fillFor(1);
    form->DeviceTreeview->clearSelection();
    // Clears the calls of the fill above, so that an empty list proves the click without a
    // selection made none.
    clearRecords();
    form->DeviceTreeviewClick();
    EXPECT_TRUE(state().calls.empty());
    EXPECT_EQ(rows_of(form->InterfaceDetailList), before);
}

// The refresh rebuilds the tree and drops the selection, but the list goes on showing the device
// clicked last until another fill succeeds or fails.
TEST_F(DetailListTest, ATreeRefreshLeavesTheRowsAlone)
{
    const QStringList before = fillFor(26);
    refresh();
    EXPECT_TRUE(form->DeviceTreeview->selectedItems().isEmpty());
    EXPECT_EQ(rows_of(form->InterfaceDetailList), before);
}

TEST_F(DetailListTest, EachRegularFillUsesOneUpdateBracket)
{
    const QTreeWidget *list = form->InterfaceDetailList;
    // The count is cumulative per widget, so the checks compare with a starting value: one device
    // fill and one interface fill make it before + 2.
    const int before = UpdateBracket::openedOn(list);
    fillFor(26);
    fillFor(26, 0);
    EXPECT_EQ(UpdateBracket::openedOn(list), before + 2);
    // Updates must be on again after the brackets close, or the list would stop repainting.
    EXPECT_TRUE(list->updatesEnabled());
    // The error view comes without a bracket.
    state().forced_status["tw_identify_device"] = TW_STATUS_TIMED_OUT;
    fillFor(26);
    EXPECT_EQ(UpdateBracket::openedOn(list), before + 2);
}

TEST_F(DetailListTest, ADeviceWithoutInterfacesShowsTheDeviceView)
{
    state().devices[9].interfaces.clear();
    // Rebuilds the tree so that device 9 is a node without children before it is selected.
    refresh();
    clearRecords();
    EXPECT_EQ(fillFor(9).last(), "Device id=9");
    EXPECT_EQ(state().calls.front(), (Call{"tw_identify_device", {9}, {}}));
}

} // namespace
