/*
 * Runs the QString wrappers around the client library's name and version calls against an
 * in-memory fake, and checks both the text that comes back and the exact arguments that went down.
 * SetUp leaves the fake with one device that has two interfaces, so device index 0 and interface
 * indices 0 and 1 exist in each test. A test then edits that device or forces a status, calls a
 * wrapper, and compares the caller's text, the returned status or the recorded calls. Reads decode
 * UTF-8 from a 256-byte buffer; writes encode to UTF-8 and end at the first NUL.
 */
#include <gtest/gtest.h>

#include "fake_client_api.h"
#include "tidewell/client_api_strings.h"

namespace {

class StringCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake's state outlives a single test, so without this reset the calls, devices and
        // forced statuses of an earlier test would leak into the next.
        fake_api::reset();
        fake_api::Device device;
        device.interfaces.resize(2);
        fake_api::state().devices.push_back(device);
    }
    // Refers to the copy stored in the fake's list, which is the one the calls read; the local
    // object in SetUp is gone by then.
    fake_api::Device &device() { return fake_api::state().devices[0]; }
};

TEST_F(StringCalls, ReadPassesTheIndicesAndA256ByteBuffer)
{
    device().name = "Bench A";
    device().interfaces[1].name = "CAN B";
    device().firmware_version = "4.2.0";
    QString name, iface, fw;
    EXPECT_EQ(tw_get_device_name_string(0, name), 0);
    EXPECT_EQ(tw_get_interface_name_string(0, 1, iface), 0);
    EXPECT_EQ(tw_get_firmware_version_string(0, fw), 0);
    EXPECT_EQ(name, "Bench A");
    EXPECT_EQ(iface, "CAN B");
    EXPECT_EQ(fw, "4.2.0");
    const auto &calls = fake_api::state().calls;
    ASSERT_EQ(calls.size(), 3u);
    // A recorded call holds the function's name, its numeric arguments in order with the buffer
    // size last, and the text written, which stays empty for a read.
    EXPECT_EQ(calls[0], (fake_api::Call{"tw_get_device_name", {0, 256}, {}}));
    EXPECT_EQ(calls[1], (fake_api::Call{"tw_get_interface_name", {0, 1, 256}, {}}));
    EXPECT_EQ(calls[2], (fake_api::Call{"tw_get_firmware_version", {0, 256}, {}}));
}

TEST_F(StringCalls, NulAsFirstByteEmptiesAnEarlierText)
{
    device().name = "";
    // Starts with text in it, so that a wrapper which skipped the assignment for an empty name
    // would be caught.
    QString name = "old name";
    EXPECT_EQ(tw_get_device_name_string(0, name), 0);
    EXPECT_TRUE(name.isEmpty());
}

// The call's buffer is exactly 256 bytes: under AddressSanitizer any read of a
// 257th byte is a reported overflow.
TEST_F(StringCalls, FullBufferWithoutNulIsDecodedWhole)
{
    device().name = std::string(256, 'x');
    QString name;
    EXPECT_EQ(tw_get_device_name_string(0, name), 0);
    EXPECT_EQ(name, QString(256, QLatin1Char('x')));
}

TEST_F(StringCalls, MultiByteSequenceCutAtTheEndBecomesReplacementCharacter)
{
    // 255 letters and the first byte of the pair fill the buffer; the lone 0xC3 becomes one
    // U+FFFD, which makes 255 + 1 = 256 characters.
    device().name = std::string(255, 'a') + "\xC3\xA9"; // the second byte of é does not fit
    QString name;
    EXPECT_EQ(tw_get_device_name_string(0, name), 0);
    ASSERT_EQ(name.size(), 256);
    EXPECT_EQ(name.back(), QChar(0xFFFD));
}

// A sequence cut off by the end of the 256-byte buffer is one U+FFFD, however
// many of its bytes fit.
TEST_F(StringCalls, SequenceCutAtByte256IsOneReplacementCharacter)
{
    const struct {
        const char *what;
        std::string sequence;  // its first bytes land in the buffer's last places
        size_t fitting;
    } cases[] = {
        {"2-byte, 1 fits", "\xC3\xA9", 1},
        {"3-byte, 1 fits", "\xE2\x82\xAC", 1},
        {"3-byte, 2 fit", "\xE2\x82\xAC", 2},
        {"4-byte, 1 fits", "\xF0\x9F\x94\x8C", 1},
        {"4-byte, 2 fit", "\xF0\x9F\x94\x8C", 2},
        {"4-byte, 3 fit", "\xF0\x9F\x94\x8C", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves exactly c.fitting places for the sequence: with 2 fitting, 254 letters come first
        // and the expected text is 255 characters long.
        const size_t ascii = 256 - c.fitting;
        device().name = std::string(ascii, 'a') + c.sequence;
        QString name;
        EXPECT_EQ(tw_get_device_name_string(0, name), 0);
        EXPECT_EQ(name, QString(qsizetype(ascii), QLatin1Char('a')) + QChar(0xFFFD));
    }
}

TEST_F(StringCalls, LeadingByteOrderMarkIsPartOfTheName)
{
    // The literal is split because a hex escape swallows every hex digit after it, and the B and e
    // of Bench are hex digits.
    device().name = "\xEF\xBB\xBF" "Bench";
    QString name;
    EXPECT_EQ(tw_get_device_name_string(0, name), 0);
    EXPECT_EQ(name, QString(QChar(0xFEFF)) + "Bench");
}

TEST_F(StringCalls, FailureLeavesTheCallersTextUntouched)
{
    // Forced statuses are keyed by the name of the library function, not by that of the wrapper.
    fake_api::state().forced_status["tw_get_interface_name"] = TW_STATUS_NOT_CONNECTED;
    fake_api::state().forced_status["tw_get_firmware_version"] = TW_STATUS_TIMED_OUT;
    QString iface = "kept", fw = "also kept";
    EXPECT_EQ(tw_get_interface_name_string(0, 0, iface), TW_STATUS_NOT_CONNECTED);
    EXPECT_EQ(tw_get_firmware_version_string(0, fw), TW_STATUS_TIMED_OUT);
    EXPECT_EQ(iface, "kept");
    EXPECT_EQ(fw, "also kept");
}

TEST_F(StringCalls, WritesPassUtf8WithOneNul)
{
    const struct {
        QString text;
        std::string bytes;
    } cases[] = {
        {QString(), ""},
        {QStringLiteral(""), ""},
        {QString::fromUtf16(u"caf\u00e9"), "caf\xC3\xA9"},
        {QString(QChar(0xD800)) + "x", "\xEF\xBF\xBDx"},          // unpaired high surrogate
        {"ab" + QString(QChar(0)) + "cd", "ab"},                   // U+0000 ends the name
        {QString::fromUtf16(u"\U0001F600"), "\xF0\x9F\x98\x80"},   // a valid pair survives
    };
    for (const auto &c : cases) {
        // Each case starts with an empty log, so its two writes are at positions 0 and 1 whatever
        // ran before.
        fake_api::state().calls.clear();
        EXPECT_EQ(tw_set_device_name_string(0, c.text), 0);
        EXPECT_EQ(tw_set_interface_name_string(0, 1, c.text), 0);
        const auto &calls = fake_api::state().calls;
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], (fake_api::Call{"tw_set_device_name", {0}, c.bytes}));
        EXPECT_EQ(calls[1], (fake_api::Call{"tw_set_interface_name", {0, 1}, c.bytes}));
    }
}

TEST_F(StringCalls, WriteReturnsTheLibraryStatusUnchanged)
{
    fake_api::state().forced_status["tw_set_device_name"] = 301;
    EXPECT_EQ(tw_set_device_name_string(0, "x"), 301);
    // The refused write must not reach the device, whose name is still the empty one it had after
    // SetUp.
    EXPECT_EQ(device().name, "");
}

} // namespace
