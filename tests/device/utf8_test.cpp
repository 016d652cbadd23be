// UTF-8 decoding and checking: every ill-formed sequence is replaced by one
// U+FFFD per maximal subpart, as the Unicode standard recommends.
#include <gtest/gtest.h>

#include <string>

#include "tidewell/utf8.h"

namespace {

TEST(Utf8, DecodesWellFormedTextAsItIs)
{
    const struct {
        const char *what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"ASCII", "Bench", u"Bench"},
        {"2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x8C", u"\u00E9\u20AC\U0001F50C"},
        {"leading byte-order mark", "\xEF\xBB\xBFx", u"\uFEFFx"},
        {"U+FFFD itself", "\xEF\xBF\xBD", u"\uFFFD"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8_to_utf16(c.bytes), c.text);
        EXPECT_TRUE(is_valid_utf8(c.bytes));
    }
}

TEST(Utf8, ReplacesEachMaximalSubpartOnce)
{
    const struct {
        const char *what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        // Cut off by the end of the text: one replacement however much is there.
        {"2-byte cut after 1", "a\xC3", u"a\uFFFD"},
        {"3-byte cut after 1", "a\xE2", u"a\uFFFD"},
        {"3-byte cut after 2", "a\xE2\x82", u"a\uFFFD"},
        {"4-byte cut after 1", "a\xF0", u"a\uFFFD"},
        {"4-byte cut after 2", "a\xF0\x9F", u"a\uFFFD"},
        {"4-byte cut after 3", "a\xF0\x9F\x94", u"a\uFFFD"},
        // Cut off by a byte that cannot continue it: the same, and that byte
        // starts afresh.
        {"3-byte cut by ASCII", "\xE2\x82z", u"\uFFFDz"},
        {"4-byte cut by a new sequence", "\xF0\x9F\x94\xC3\xA9", u"\uFFFD\u00E9"},
        // Bytes that start no well-formed sequence: one replacement each.
        {"stray continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"overlong 2-byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong 3-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 and FF", "\xF5\xFF", u"\uFFFD\uFFFD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8_to_utf16(c.bytes), c.text);
        EXPECT_FALSE(is_valid_utf8(c.bytes));
    }
}

TEST(Utf8, EncodesUtf16AndReplacesUnpairedSurrogates)
{
    EXPECT_EQ(utf16_to_utf8(u"caf\u00E9 \U0001F50C"), "caf\xC3\xA9 \xF0\x9F\x94\x8C");
    EXPECT_EQ(utf16_to_utf8(std::u16string(1, char16_t(0xDC00)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16_to_utf8(u"\uFEFF"), "\xEF\xBB\xBF");
}

} // namespace
