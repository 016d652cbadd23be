/*
 * Converts between UTF-8 and UTF-16 and checks UTF-8, one character at a time. next_utf8 is the
 * single decoder: validation stops at its first invalid step, and conversion writes the
 * replacement character it returns. Each step consumes at least one byte, which keeps the loops
 * moving forward.
 */
#include "tidewell/utf8.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// Expects a code point that is no surrogate and not above U+10FFFF, as it checks neither. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void append_utf16(std::u16string &out, char32_t cp)
{
    if (cp < 0x10000) {
        out += char16_t(cp);
        return;
    }
    // The remaining 20 bits are split in two halves of ten: U+1F600 leaves 0xF600, giving D83D and
    // DE00.
    cp -= 0x10000;
    out += char16_t(0xD800 + (cp >> 10));
    out += char16_t(0xDC00 + (cp & 0x3FF));
}

bool is_high_surrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

Utf8Step next_utf8(std::string_view text, size_t pos)
{
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(pos);
    if (lead < 0x80)
        return {lead, 1, true};

    // The well-formed sequences: the lead byte fixes the length and the range
    // of the second byte, which excludes overlong forms, surrogates and
    // anything above U+10FFFF; later bytes are plain continuation bytes.
    size_t size = 0;
    // The usual continuation range, narrowed below for four lead bytes. E0 80 would start an
    // overlong form and ED A0 a surrogate, so both fail at the second byte.
    uint8_t second_min = 0x80, second_max = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, cp = lead & 0x0F;
        if (lead == 0xE0)
            second_min = 0xA0;
        else if (lead == 0xED)
            second_max = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, cp = lead & 0x07;
        if (lead == 0xF0)
            second_min = 0x90;
        else if (lead == 0xF4)
            second_max = 0x8F;
    } else {
        return {kReplacement, 1, false};  // a continuation byte, C0, C1 or F5..FF
    }

    size_t length = 1;
    while (length < size && pos + length < text.size()) {
        const uint8_t next = byte(pos + length);
        const bool fits = length == 1 ? (next >= second_min && next <= second_max) : is_continuation(next);
        // The byte that does not fit is not consumed, since it may start a character of its own:
        // E2 82 41 gives one replacement of length 2, and the next step reads "A".
        if (!fits)
            break;
        cp = (cp << 6) | (next & 0x3F);
        ++length;
    }
    // Reached with too few bytes both after a misfit and at the end of the text.
    if (length < size)
        return {kReplacement, length, false};
    return {cp, size, true};
}

bool is_valid_utf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = next_utf8(text, i);
        if (!step.valid)
            return false;
        i += step.length;
    }
    return true;
}

std::u16string utf8_to_utf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input: a step of one to three bytes gives one unit, and four bytes give two.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = next_utf8(text, i);
        append_utf16(out, step.code_point);
        i += step.length;
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text)
{
    std::string out;
    // The upper bound: a single unit needs at most three bytes, and a surrogate pair needs four
    // for its two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The bounds test must precede the look at the next unit; a high surrogate at the very end
        // falls through to the replacement branch.
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            // Skips the low surrogate just used, which would otherwise be read again as unpaired.
            ++i;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            append_utf8(out, kReplacement);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}
