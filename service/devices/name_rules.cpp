/*
 * Accepts or refuses names by decoding them one code point at a time. is_valid_utf8 walks the
 * whole text first; check_name then walks it again to look for control characters.
 */
#include "devices/name_rules.h"

#include <cstdint>

namespace {

// Decodes the code point starting at text[i]; returns its byte count, or 0
// when the sequence is malformed.
size_t decode_code_point(std::string_view text, size_t i, uint32_t &code_point)
{
    // char may be signed, so bytes are made unsigned before the comparisons and shifts.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t size = 0;
    // The smallest value that needs this many bytes; it catches overlong forms such as C0 AF,
    // which decodes to 0x2F although that fits one byte.
    uint32_t min = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        size = 2, min = 0x80, code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3, min = 0x800, code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4, min = 0x10000, code_point = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - i < size)
        return 0;
    for (size_t k = 1; k < size; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code_point = (code_point << 6) | (byte(i + k) & 0x3F);
    }
    // Surrogates and values above 0x10FFFF are not valid in UTF-8 either.
    if (code_point < min || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return 0;
    return size;
}

bool is_control(uint32_t code_point)
{
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

} // namespace

bool is_valid_utf8(std::string_view text)
{
    uint32_t code_point = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t size = decode_code_point(text, i, code_point);
        if (size == 0)
            return false;
        i += size;
    }
    return true;
}

Ttw_status check_name(std::string_view name)
{
    if (name.empty())
        return TW_STATUS_INVALID_ARGUMENT;
    // The limit counts bytes, not characters.
    if (name.size() > kMaxNameBytes)
        return TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT;
    if (!is_valid_utf8(name))
        return TW_STATUS_INVALID_UTF8;
    uint32_t code_point = 0;
    for (size_t i = 0; i < name.size();) {
        // Needs the UTF-8 check above: a malformed sequence would return 0 and this loop would
        // never advance.
        i += decode_code_point(name, i, code_point);
        if (is_control(code_point))
            return TW_STATUS_INVALID_ARGUMENT;
    }
    return TW_STATUS_SUCCESS;
}
