// UTF-8 in one place: checking, decoding and encoding for the whole system.
// Bytes are taken as they are: a leading byte-order mark is the character
// U+FEFF like any other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One step through UTF-8 text.
struct Utf8Step {
    char32_t code_point = 0;  // U+FFFD for an ill-formed sequence
    size_t length = 0;        // bytes consumed, at least 1
    bool valid = false;       // false for an ill-formed sequence
};

// Decodes the character starting at text[pos] (pos < text.size()). An
// ill-formed sequence consumes its maximal subpart (the longest start of a
// well-formed sequence, or else one byte) and stands for one U+FFFD, as the
// Unicode standard recommends: a sequence cut off by the end of the text is one
// replacement, a stray continuation byte is one each.
Utf8Step next_utf8(std::string_view text, size_t pos);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Decodes to UTF-16, replacing as next_utf8 does.
std::u16string utf8_to_utf16(std::string_view text);

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
