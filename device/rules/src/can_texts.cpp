#include "tidewell/can_texts.h"

#include <cstdint>
#include <limits>

namespace {

// Strips spaces only; a tab stays and makes the number or the unit fail to match.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the leading "digits[.digits]" of `text`; 0 when there is none.
std::size_t number_length(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_digit(text[i]))
        ++i;
    if (i == 0)
        return 0;
    if (i < text.size() && text[i] == '.') {
        std::size_t fraction = i + 1;
        while (fraction < text.size() && is_digit(text[fraction]))
            ++fraction;
        if (fraction == i + 1)
            return 0;  // "5." is not a number
        i = fraction;
    }
    // For "83.333 kbit/s" this is 6; the caller takes the rest as the unit.
    return i;
}

// "digits[.digits]" times 10^decimals, when that is a whole number that fits.
std::optional<uint64_t> scaled_decimal(std::string_view number, int decimals)
{
    constexpr uint64_t limit = std::numeric_limits<uint32_t>::max();
    uint64_t value = 0;
    int fractionDigits = -1;  // none yet: no point seen
    for (char c : number) {
        if (c == '.') {
            fractionDigits = 0;
            continue;
        }
        // Digits beyond the unit's precision pass only when they are zeros: with one decimal
        // "87.50" gives 875, while "87.55" gives nothing.
        if (fractionDigits >= 0 && ++fractionDigits > decimals) {
            if (c != '0')
                return std::nullopt;  // finer than the unit allows
            continue;
        }
        value = value * 10 + uint64_t(c - '0');
        if (value > limit * 1'000'000)
            return std::nullopt;
    }
    // Multiplies by the powers of ten that the fraction digits did not supply: "2.5" with 6
    // decimals arrives as 25 with one digit, and five more steps make 2500000. The minimum is
    // needed because extra trailing zeros are counted but not added to the value.
    for (int i = fractionDigits < 0 ? 0 : std::min(fractionDigits, decimals); i < decimals; ++i)
        value *= 10;
    if (value > limit)
        return std::nullopt;
    return value;
}

// `value` / 10^decimals with its fraction, trailing zeros dropped.
std::string decimal_text(uint64_t value, int decimals)
{
    uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    std::string text = std::to_string(value / unit);
    std::string fraction = std::to_string(value % unit);
    // Restores the leading zeros that to_string drops: 1050000 with 6 decimals leaves 50000,
    // padded to "050000" and then cut to "05", giving "1.05". `decimals` must be at least 1, as
    // the remainder has at least one digit.
    fraction.insert(0, std::size_t(decimals) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

} // namespace

std::string bitrate_text(uint32_t bitrate)
{
    if (bitrate >= 1'000'000)
        return decimal_text(bitrate, 6) + " Mbit/s";
    if (bitrate >= 1'000)
        return decimal_text(bitrate, 3) + " kbit/s";
    return std::to_string(bitrate) + " bit/s";
}

std::string sample_point_text(uint16_t permille)
{
    return decimal_text(permille, 1) + " %";
}

std::optional<uint32_t> parse_bitrate(std::string_view text)
{
    text = trimmed(text);
    const std::size_t length = number_length(text);
    if (length == 0)
        return std::nullopt;
    const std::string_view unit = trimmed(text.substr(length));
    int decimals;
    if (unit.empty() || unit == "bit/s")
        decimals = 0;
    else if (unit == "k" || unit == "kbit/s")
        decimals = 3;
    else if (unit == "M" || unit == "Mbit/s")
        decimals = 6;
    else
        return std::nullopt;
    const std::optional<uint64_t> value = scaled_decimal(text.substr(0, length), decimals);
    if (!value)
        return std::nullopt;
    return uint32_t(*value);
}

std::optional<uint16_t> parse_sample_point(std::string_view text)
{
    text = trimmed(text);
    const std::size_t length = number_length(text);
    if (length == 0)
        return std::nullopt;
    const std::string_view number = text.substr(0, length);
    const std::string_view rest = trimmed(text.substr(length));
    if (!rest.empty() && rest != "%")
        return std::nullopt;
    // Without "%", a value below 1 is a fraction: no sample point is below 1 %.
    const std::string_view whole = number.substr(0, number.find('.'));
    // A whole part of nothing but zeros marks a fraction: "0.875" is scaled by 1000 and "87.5" by
    // 10, both giving 875. With the sign, "0.5 %" stays a percentage and gives 5.
    const bool fraction = rest.empty() && whole.find_first_not_of('0') == std::string_view::npos;
    const std::optional<uint64_t> value = scaled_decimal(number, fraction ? 3 : 1);
    if (!value || *value > std::numeric_limits<uint16_t>::max())
        return std::nullopt;
    return uint16_t(*value);
}

std::optional<uint16_t> parse_sample_point_word(std::string_view text)
{
    text = trimmed(text);
    const bool percent = !text.empty() && text.back() == '%';
    const std::string_view number = trimmed(percent ? text.substr(0, text.size() - 1) : text);
    if (!percent && (number.empty() || number.substr(0, number.find('.')).find_first_not_of('0') !=
                                           std::string_view::npos))
        return std::nullopt;  // a bare whole part other than 0
    return parse_sample_point(text);
}

std::optional<uint32_t> parse_milliseconds(std::string_view text)
{
    text = trimmed(text);
    std::size_t length = 0;
    // Counts digits only, so "1.5 ms" leaves ".5 ms" as the unit and is refused.
    while (length < text.size() && is_digit(text[length]))
        ++length;
    if (length == 0)
        return std::nullopt;
    const std::string_view unit = trimmed(text.substr(length));
    if (!unit.empty() && unit != "ms")
        return std::nullopt;
    const std::optional<uint64_t> value = scaled_decimal(text.substr(0, length), 0);
    if (!value)
        return std::nullopt;
    return uint32_t(*value);
}
