// UTF-8 decoding and checking: every ill-formed sequence is replaced by one
// U+FFFD per maximal subpart, as the Unicode standard recommends.
#include <gtest/gtest.h>

#include <string>

#include "tidewell/utf8.h"

namespace {

TEST(Utf8, DecodesAsItIsAndReplacesEachMaximalSubpartOnce)
{
    const struct {
        const char *what;
        std::string bytes;
        std::u16string text;
        bool valid;
    } cases[] = {
        {"ASCII", "Bench", u"Bench", true},
        {"2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x8C", u"\u00E9\u20AC\U0001F50C", true},
        {"leading byte-order mark", "\xEF\xBB\xBFx", u"\uFEFFx", true},
        {"U+FFFD itself", "\xEF\xBF\xBD", u"\uFFFD", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        // Cut off by the end of the text: one replacement however much is there.
        {"2-byte cut after 1", "a\xC3", u"a\uFFFD", false},
        {"3-byte cut after 1", "a\xE2", u"a\uFFFD", false},
        {"3-byte cut after 2", "a\xE2\x82", u"a\uFFFD", false},
        {"4-byte cut after 1", "a\xF0", u"a\uFFFD", false},
        {"4-byte cut after 2", "a\xF0\x9F", u"a\uFFFD", false},
        {"4-byte cut after 3", "a\xF0\x9F\x94", u"a\uFFFD", false},
        // Cut off by a byte that cannot continue it: the same, and that byte
        // starts afresh.
        {"3-byte cut by ASCII", "\xE2\x82z", u"\uFFFDz", false},
        {"4-byte cut by a new sequence", "\xF0\x9F\x94\xC3\xA9", u"\uFFFD\u00E9", false},
        // Bytes that start no well-formed sequence: one replacement each.
        {"stray continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD", false},
        {"overlong 2-byte", "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"overlong 3-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"F5 and FF", "\xF5\xFF", u"\uFFFD\uFFFD", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8_to_utf16(c.bytes), c.text);
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    }
}

TEST(Utf8, EncodesUtf16AndReplacesUnpairedSurrogates)
{
    EXPECT_EQ(utf16_to_utf8(u"caf\u00E9 \U0001F50C"), "caf\xC3\xA9 \xF0\x9F\x94\x8C");
    EXPECT_EQ(utf16_to_utf8(std::u16string(1, char16_t(0xDC00)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16_to_utf8(u"\uFEFF"), "\xEF\xBB\xBF");
}

} // namespace
