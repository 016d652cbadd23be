#include <gtest/gtest.h>

#include <string>

#include "tidewell/can_settings.h"
#include "tidewell/interface_types.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"
#include "tidewell/status_kind.h"

TEST(NameRules, Table)
{
    struct Case {
        const char *what;
        std::string name;
        Ttw_status expected;
    };
    // The limit counts UTF-8 bytes, not characters: 61 letters and a 2-byte letter make 63 and
    // pass, while 64 bytes fail. Malformed bytes give INVALID_UTF8, but a control character that
    // is properly encoded gives INVALID_ARGUMENT, which is why a lone 0x80 and the pair 0xC2 0x85
    // differ. The row with a NUL inside passes its length of 3, since the literal alone would end
    // at the NUL.
    const Case cases[] = {
        {"plain", "T1 Port 1", TW_STATUS_SUCCESS},
        {"non-ASCII", "Pr\xC3\xBC" "fstand \xE2\x82\xAC \xF0\x9F\x94\x8C", TW_STATUS_SUCCESS},
        {"63 bytes", std::string(63, 'a'), TW_STATUS_SUCCESS},
        {"63 bytes ending in a 2-byte letter", std::string(61, 'a') + "\xC3\xA9", TW_STATUS_SUCCESS},
        {"empty", "", TW_STATUS_INVALID_ARGUMENT},
        {"64 bytes", std::string(64, 'a'), TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT},
        {"64 bytes and malformed: length is judged first", std::string(63, 'a') + "\xFF",
         TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT},
        {"lone continuation byte", "a\x80", TW_STATUS_INVALID_UTF8},
        {"cut-off sequence", "a\xE2\x82", TW_STATUS_INVALID_UTF8},
        {"overlong slash", "\xC0\xAF", TW_STATUS_INVALID_UTF8},
        {"surrogate", "\xED\xA0\x80", TW_STATUS_INVALID_UTF8},
        {"above U+10FFFF", "\xF4\x90\x80\x80", TW_STATUS_INVALID_UTF8},
        {"tab", "a\tb", TW_STATUS_INVALID_ARGUMENT},
        {"newline", "a\n", TW_STATUS_INVALID_ARGUMENT},
        {"NUL inside", std::string("a\0b", 3), TW_STATUS_INVALID_ARGUMENT},
        {"DEL", "a\x7F", TW_STATUS_INVALID_ARGUMENT},
        {"C1 control U+0085", "a\xC2\x85", TW_STATUS_INVALID_ARGUMENT},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_name(c.name), c.expected) << c.what;
}

TEST(NameRules, PrintableNamesReplaceWhatATerminalWouldObey)
{
    // U+FFFD in UTF-8; it takes the place of each control character and each malformed piece.
    const std::string replacement = "\xEF\xBF\xBD";
    // Only the ESC byte of an escape sequence is replaced, and the harmless rest, "[31m", stays as
    // plain text. The C1 control 0xC2 0x9B is one character and gets one replacement for its two
    // bytes, as does the cut-off sequence, while 0xFF and 0xFE start no sequence and get one each.
    const struct {
        const char *what;
        std::string raw;
        std::string shown;
    } cases[] = {
        {"plain and non-ASCII stay", "Pr\xC3\xBC" "fstand", "Pr\xC3\xBC" "fstand"},
        {"escape sequence", "eth\x1b[31m", "eth" + replacement + "[31m"},
        {"bell, DEL and C1", "a\x07" "b\x7F" "c\xC2\x9B", "a" + replacement + "b" + replacement + "c" + replacement},
        {"invalid bytes, one each", "x\xFF\xFE", "x" + replacement + replacement},
        {"cut-off sequence is one", "x\xE2\x82", "x" + replacement},
        {"empty stays empty", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(printable_name(c.raw), c.shown) << c.what;
        // Text may pass through the function twice without change, because U+FFFD is itself
        // neither a control character nor malformed.
        EXPECT_EQ(printable_name(c.shown), c.shown) << c.what << ": printable text is its own image";
    }
}

TEST(NameRules, ClippedNamesKeepWholeCharacters)
{
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const struct {
        const char *what;
        std::string text;
        std::string clipped;
    } cases[] = {
        {"63 bytes stay", std::string(63, 'a'), std::string(63, 'a')},
        {"ASCII is cut at 63", std::string(70, 'a'), std::string(63, 'a')},
        {"a character across the cut goes whole", std::string(62, 'a') + euro, std::string(62, 'a')},
        {"one ending at the cut stays", std::string(60, 'a') + euro + "b", std::string(60, 'a') + euro},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clipped_name(c.text), c.clipped) << c.what;
}

TEST(ModeRules, Table)
{
    constexpr uint16_t aneg = TW_ETH_LINK_MODE_ANEG, full = TW_ETH_LINK_MODE_DUPLEX_FULL;
    constexpr uint16_t m10 = TW_ETH_LINK_MODE_10MBIT, m100 = TW_ETH_LINK_MODE_100MBIT, m1000 = TW_ETH_LINK_MODE_1000MBIT;
    constexpr uint16_t lead = TW_ETH_LINK_MODE_LEADER, follow = TW_ETH_LINK_MODE_FOLLOWER;
    struct Case {
        const char *what;
        Ttw_interface_type type;
        uint16_t mode;
        Ttw_status expected;
    };
    // A fixed mode needs exactly one speed and exactly one role, while auto-negotiation needs at
    // least one of each; the preferred-leader word counts as a role. Full duplex is optional, as
    // the T1S row without it shows, and cannot stand in for a speed or role. The type is judged
    // before the combination: word 0 is an invalid combination on T1 but an invalid interface on
    // CAN FD. A speed the type lacks has a status of its own, different from that of an unnamed
    // bit.
    const Case cases[] = {
        {"T1 aneg, everything", TW_INTERFACE_T1, aneg | m100 | m1000 | lead | follow | full, TW_STATUS_SUCCESS},
        {"T1 aneg, preferred leader", TW_INTERFACE_T1, aneg | m1000 | TW_ETH_LINK_MODE_LEADER_PREFERRED, TW_STATUS_SUCCESS},
        {"T1 fixed 100 follower", TW_INTERFACE_T1, m100 | follow | full, TW_STATUS_SUCCESS},
        {"T1S fixed 10", TW_INTERFACE_T1S, m10 | lead, TW_STATUS_SUCCESS},
        {"BASE-T aneg 10/100/1000", TW_INTERFACE_T, aneg | m10 | m100 | m1000 | lead, TW_STATUS_SUCCESS},
        {"CAN", TW_INTERFACE_CAN, aneg | m100 | lead, TW_STATUS_INVALID_INTERFACE},
        {"CAN FD, even word 0", TW_INTERFACE_CAN_FD, 0, TW_STATUS_INVALID_INTERFACE},
        {"LIN", TW_INTERFACE_LIN, m100 | lead, TW_STATUS_INVALID_INTERFACE},
        {"unknown type", 7, m100 | lead, TW_STATUS_INVALID_INTERFACE},
        {"T1 with 10M", TW_INTERFACE_T1, aneg | m10 | m100 | lead, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"T1S with 100M", TW_INTERFACE_T1S, m100 | lead, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"T1S with 1000M", TW_INTERFACE_T1S, aneg | m1000 | lead, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE},
        {"fixed, two speeds", TW_INTERFACE_T1, m100 | m1000 | lead, TW_STATUS_INVALID_COMBINATION},
        {"fixed, two roles", TW_INTERFACE_T1, m100 | lead | follow, TW_STATUS_INVALID_COMBINATION},
        {"fixed, no role", TW_INTERFACE_T1, m100 | full, TW_STATUS_INVALID_COMBINATION},
        {"fixed, nothing", TW_INTERFACE_T1, 0, TW_STATUS_INVALID_COMBINATION},
        {"full duplex alone", TW_INTERFACE_T1, full, TW_STATUS_INVALID_COMBINATION},
        {"aneg, no speed", TW_INTERFACE_T1, aneg | lead | follow, TW_STATUS_INVALID_COMBINATION},
        {"aneg, no role", TW_INTERFACE_T1, aneg | m100 | m1000, TW_STATUS_INVALID_COMBINATION},
        {"unnamed bit", TW_INTERFACE_T1, m100 | lead | 0x0008, TW_STATUS_INVALID_ARGUMENT},
        {"unnamed high bit", TW_INTERFACE_T1, m100 | lead | 0x8000, TW_STATUS_INVALID_ARGUMENT},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_mode_word(c.type, c.mode), c.expected) << c.what;
}

TEST(ModeRules, DefaultWordsAreAccepted)
{
    // Covers the known types 0 to 6. The others have no mode word and get 0, which is not run
    // through the check because it refuses those types whatever the word.
    for (Ttw_interface_type type = 0; type < 7; ++type) {
        if (is_ethernet_type(type))
            EXPECT_EQ(check_mode_word(type, default_mode_word(type)), TW_STATUS_SUCCESS) << int(type);
        else
            EXPECT_EQ(default_mode_word(type), 0) << int(type);
    }
}

// Each refusal comes with the reason that names its fault.
TEST(CanSettingsRules, Table)
{
    constexpr Ttw_interface_type can = TW_INTERFACE_CAN, fd = TW_INTERFACE_CAN_FD, xl = TW_INTERFACE_CAN_XL;
    struct Case {
        const char *what;
        Ttw_interface_type type;
        CanSettings settings;
        Ttw_status expected;
        const char *reason;  // found in the refusal's reason; empty when accepted
    };
    const Case cases[] = {
        {"classic 500k", can, {500000, 875, 0, 0, 0}, TW_STATUS_SUCCESS, ""},
        {"default sample point, restart", can, {125000, 0, 0, 0, 100}, TW_STATUS_SUCCESS, ""},
        {"lowest and highest nominal", can, {5000, 0, 0, 0, 0}, TW_STATUS_SUCCESS, ""},
        {"1 Mbit/s", fd, {1000000, 750, 0, 0, 0}, TW_STATUS_SUCCESS, ""},
        {"fd with data phase", fd, {500000, 800, 2000000, 750, 0}, TW_STATUS_SUCCESS, ""},
        {"fd at the data ceiling", fd, {500000, 0, 8000000, 0, 0}, TW_STATUS_SUCCESS, ""},
        {"xl above the fd ceiling", xl, {500000, 0, 20000000, 0, 0}, TW_STATUS_SUCCESS, ""},
        {"ethernet", TW_INTERFACE_T1, {500000, 0, 0, 0, 0}, TW_STATUS_INVALID_INTERFACE, "only CAN interfaces"},
        {"lin", TW_INTERFACE_LIN, {500000, 0, 0, 0, 0}, TW_STATUS_INVALID_INTERFACE, "only CAN interfaces"},
        {"no bit rate", can, {0, 875, 0, 0, 0}, TW_STATUS_INVALID_ARGUMENT, "a bit rate is needed"},
        {"sample point 100 %", can, {500000, 1000, 0, 0, 0}, TW_STATUS_INVALID_ARGUMENT, "below 100 %"},
        {"data sample point 100 %", fd, {500000, 0, 2000000, 1000, 0}, TW_STATUS_INVALID_ARGUMENT, "below 100 %"},
        {"below 5 kbit/s", can, {4999, 0, 0, 0, 0}, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "must be 5 kbit/s to 1 Mbit/s"},
        {"above 1 Mbit/s", fd, {1000001, 0, 0, 0, 0}, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "must be 5 kbit/s to 1 Mbit/s"},
        {"data rate on classic", can, {500000, 0, 2000000, 0, 0}, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "classic CAN has no data phase"},
        {"data sample point on classic", can, {500000, 0, 0, 750, 0}, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "classic CAN has no data phase"},
        {"fd above 8 Mbit/s", fd, {500000, 0, 8000001, 0, 0}, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "at most 8 Mbit/s"},
        {"xl above 20 Mbit/s", xl, {500000, 0, 20000001, 0, 0}, TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "at most 20 Mbit/s"},
        {"data sample point without data rate", fd, {500000, 0, 0, 750, 0}, TW_STATUS_INVALID_COMBINATION, "needs a data bit rate"},
        {"data rate below nominal", fd, {500000, 0, 250000, 0, 0}, TW_STATUS_INVALID_COMBINATION, "at least the bit rate"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(check_can_settings(c.type, c.settings), c.expected) << c.what;
        const std::string reason = can_settings_refusal_reason(c.type, c.settings);
        if (*c.reason == '\0')
            EXPECT_EQ(reason, "") << c.what;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(CanSettingsRules, DefaultsAreAcceptedAndSamplePointsFollowTheRate)
{
    for (const Ttw_interface_type type : {TW_INTERFACE_CAN, TW_INTERFACE_CAN_FD, TW_INTERFACE_CAN_XL})
        EXPECT_EQ(check_can_settings(type, default_can_settings(type)), TW_STATUS_SUCCESS) << int(type);
    // Classic CAN leaves both data fields at 0, since its check refuses any data phase; FD adds 2
    // Mbit/s at 75 %.
    EXPECT_EQ(default_can_settings(TW_INTERFACE_CAN), (CanSettings{500000, 875, 0, 0, 0}));
    EXPECT_EQ(default_can_settings(TW_INTERFACE_CAN_FD), (CanSettings{500000, 875, 2000000, 750, 0}));
    // 0 is replaced by the rate's default; a given point stays; no data phase, no data point.
    EXPECT_EQ(settings_in_force({800000, 0, 0, 0, 5}), (CanSettings{800000, 800, 0, 0, 5}));
    // Each missing point is filled from its own rate: 1000000 and 5000000 both give 750, whereas
    // 800000 above gives 800.
    EXPECT_EQ(settings_in_force({1000000, 0, 5000000, 0, 0}), (CanSettings{1000000, 750, 5000000, 750, 0}));
    EXPECT_EQ(settings_in_force({250000, 700, 1000000, 600, 0}), (CanSettings{250000, 700, 1000000, 600, 0}));
}

// The library drops its connection, and the command line says "unreachable",
// exactly for the transport failures.
TEST(StatusKinds, TransportFailuresAndRefusals)
{
    EXPECT_EQ(status_kind(TW_STATUS_SUCCESS), StatusKind::Success);
    // The transport group is not one range: it takes 100 to 106 and, from the 200s, only 204 and
    // 205.
    for (Ttw_status s : {100, 101, 102, 103, 104, 105, 106, 204, 205})
        EXPECT_EQ(status_kind(s), StatusKind::TransportFailure) << s;
    // Refusal is the catch-all, so it also covers numbers without a named status, such as 2, 302,
    // 401 and 65535. A newly added transport code would land here until the rule lists it.
    for (Ttw_status s : {10, 11, 12, 13, 200, 201, 202, 203, 206, 207, 208, 301, 302, 303, 304, 401, 1000, 2, 65535})
        EXPECT_EQ(status_kind(s), StatusKind::Refusal) << s;
}
