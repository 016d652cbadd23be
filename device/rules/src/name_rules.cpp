#include "tidewell/name_rules.h"

#include "tidewell/utf8.h"

namespace {

bool is_control(char32_t code_point)
{
    // Covers the C1 range as well, which UTF-8 writes in two bytes, so the test needs decoded
    // characters and not bytes.
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

} // namespace

Ttw_status check_name(std::string_view name)
{
    if (name.empty())
        return TW_STATUS_INVALID_ARGUMENT;
    if (name.size() > kMaxNameBytes)
        return TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT;
    // Comes before the control character scan, so a name with both faults reports
    // TW_STATUS_INVALID_UTF8.
    if (!is_valid_utf8(name))
        return TW_STATUS_INVALID_UTF8;
    for (size_t i = 0; i < name.size();) {
        const Utf8Step step = next_utf8(name, i);
        if (is_control(step.code_point))
            return TW_STATUS_INVALID_ARGUMENT;
        i += step.length;
    }
    return TW_STATUS_SUCCESS;
}

std::string printable_name(std::string_view text)
{
    std::string shown;
    // Only a first estimate: a single bad byte grows to three.
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = next_utf8(text, i);
        if (step.valid && !is_control(step.code_point))
            shown.append(text.substr(i, step.length));
        else
            shown.append("\xEF\xBF\xBD");  // U+FFFD
        i += step.length;
    }
    return shown;
}

std::string clipped_name(std::string text)
{
    if (text.size() <= kMaxNameBytes)
        return text;
    size_t end = kMaxNameBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;  // text[end] continues a sequence that starts before it
    text.resize(end);
    return text;
}
