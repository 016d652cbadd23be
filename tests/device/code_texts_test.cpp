/*
 * Checks the functions that turn status codes, interface types, link states and link mode words
 * into display text. Tables pair each input with its exact text, and one loop covers the full
 * 16-bit range of status codes. Numbers without a text of their own get a fallback text, whereas
 * mode bits without a name are dropped without a trace.
 */
#include <gtest/gtest.h>

#include "tidewell/code_texts.h"

namespace {

// Shared by the tables of named and unnamed codes. The tables give the value as a number, not as
// the constant, which pins the number behind each name as well.
struct StatusCase {
    Ttw_status value;
    const char *text;
};

TEST(StatusText, EveryValueWithATextOfItsOwnGivesItsName)
{
    const StatusCase cases[] = {
        {0, "TW_STATUS_SUCCESS"},
        {10, "TW_STATUS_OPERATION_NOT_PERMITTED"},
        {11, "TW_STATUS_OPERATION_FAILED"},
        {12, "TW_STATUS_OPERATION_NOT_SUPPORTED_BY_DEVICE"},
        {13, "TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE"},
        {100, "TW_STATUS_TIMED_OUT"},
        {101, "TW_STATUS_NOT_CONNECTED"},
        {102, "TW_STATUS_UNKNOWN_NETWORK_ERROR"},
        {103, "TW_STATUS_UNABLE_TO_CONNECT"},
        {104, "TW_STATUS_UNABLE_TO_OPEN_SOCKET"},
        {105, "TW_STATUS_SOCKET_WRITE_ERROR"},
        {106, "TW_STATUS_SOCKET_READ_ERROR"},
        {200, "TW_STATUS_NOT_IMPLEMENTED"},
        {201, "TW_STATUS_BUFFER_TOO_SMALL"},
        {202, "TW_STATUS_UNKNOWN_DEVICE"},
        {203, "TW_STATUS_UNKNOWN_INTERFACE"},
        {204, "TW_STATUS_PROTOCOL_ERROR"},
        {205, "TW_STATUS_PROTOCOL_CLIENT_OLDER_THAN_SERVICE"},
        {206, "TW_STATUS_INVALID_INTERFACE"},
        {207, "TW_STATUS_INVALID_USAGE"},
        {208, "TW_STATUS_INVALID_UTF8"},
        {301, "TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT"},
        {303, "TW_STATUS_INVALID_ARGUMENT"},
        {304, "TW_STATUS_INVALID_COMBINATION"},
        {1000, "TW_STATUS_UNSPECIFIED_ERROR"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tw_status_type_to_str(c.value).toStdString(), c.text) << c.value;
}

TEST(StatusText, OtherValuesGiveTheDefaultTextWithTheUnsignedNumber)
{
    // 302 lies in the gap between 301 and 303, and 1001 is one past the last named code. 65535
    // would come out as -1 if the value were formatted as a signed 16-bit number.
    const StatusCase cases[] = {
        {302, "TW_STATUS_UNKNOWN_VALUE (302)"},
        {401, "TW_STATUS_UNKNOWN_VALUE (401)"},
        {65535, "TW_STATUS_UNKNOWN_VALUE (65535)"},
        {2, "TW_STATUS_UNKNOWN_VALUE (2)"},
        {1001, "TW_STATUS_UNKNOWN_VALUE (1001)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tw_status_type_to_str(c.value).toStdString(), c.text) << c.value;
}

TEST(StatusText, NeverEmptyForAnyValue)
{
    // The counter has to be wider than 16 bits: a 16-bit one could never exceed 0xFFFF, and the
    // loop would not end.
    for (unsigned v = 0; v <= 0xFFFF; ++v)
        ASSERT_FALSE(tw_status_type_to_str(static_cast<Ttw_status>(v)).isEmpty()) << v;
}

TEST(InterfaceTexts, TypesAndLinkStates)
{
    EXPECT_EQ(tw_interface_type_to_str(0), "100/1000 BASE-T1 Ethernet");
    EXPECT_EQ(tw_interface_type_to_str(1), "10BASE-T1S Ethernet");
    EXPECT_EQ(tw_interface_type_to_str(2), "10/100/1000 BASE-T Ethernet");
    EXPECT_EQ(tw_interface_type_to_str(3), "CAN");
    EXPECT_EQ(tw_interface_type_to_str(4), "CAN FD");
    EXPECT_EQ(tw_interface_type_to_str(5), "CAN XL");
    EXPECT_EQ(tw_interface_type_to_str(6), "LIN");
    // 7 is the first number past the known types, as 2 is for the link states below; 255 is the
    // largest value of a byte.
    EXPECT_EQ(tw_interface_type_to_str(7), "Unknown type");
    EXPECT_EQ(tw_interface_type_to_str(255), "Unknown type");
    EXPECT_EQ(tw_interface_link_state_to_str(0), "Link down");
    EXPECT_EQ(tw_interface_link_state_to_str(1), "Link up");
    EXPECT_EQ(tw_interface_link_state_to_str(2), "Unknown link state");
    EXPECT_EQ(tw_interface_link_state_to_str(255), "Unknown link state");
}

TEST(LinkModeText, FragmentsInDisplayOrderWithoutTrailingSeparator)
{
    // Fragments follow a fixed display order, not the size of their bits: 0x0282 is 0x0200 +
    // 0x0080 + 0x0002, yet 100MBIT comes first and the leader role last. Words made only of
    // unnamed bits, such as 0x4830, give an empty text, and 0x800A loses 0x8008 and keeps 100MBIT.
    const struct {
        uint16_t mode;
        const char *text;
    } cases[] = {
        {0x0000, ""},
        {0x0008, ""},
        {0x8000, ""},
        {0x4830, ""},
        {0x0400, "ANEG"},
        {0x0282, "100MBIT | FULL_DUPLEX | LINK_MODE_LEADER"},
        {0x00C0, "FULL_DUPLEX | HALF_DUPLEX"},
        {0x0300, "LINK_MODE_LEADER | LINK_MODE_FOLLOWER"},
        {0x1200, "LINK_MODE_LEADER | PREFER"},
        {0x1100, "LINK_MODE_FOLLOWER | PREFER"},
        {0x800A, "100MBIT"},
        {0x2809, "10MBIT | LEGACY"},
        {0xFFFF, "10MBIT | 100MBIT | 1000MBIT | FULL_DUPLEX | HALF_DUPLEX | LINK_MODE_LEADER | "
                 "LINK_MODE_FOLLOWER | ANEG | PREFER | LEGACY"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tw_interface_link_mode_to_str(c.mode).toStdString(), c.text) << std::hex << c.mode;
}

} // namespace
