#include "can_setting.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

#include "cli_error.h"

namespace {

// Digits with an optional k (x1000) or M (x1000000), up to 4294967295.
std::optional<uint32_t> parse_rate(const std::string &text)
{
    std::string digits = text;
    uint64_t scale = 1;
    if (!digits.empty() && (digits.back() == 'k' || digits.back() == 'M')) {
        scale = digits.back() == 'k' ? 1000 : 1000000;
        digits.pop_back();
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value > UINT32_MAX / scale)
        return std::nullopt;
    return static_cast<uint32_t>(value * scale);
}

// A fraction strictly between 0 and 1, in 1/1000.
std::optional<uint16_t> parse_sample_point(const std::string &text)
{
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !(value > 0.0 && value < 1.0))
        return std::nullopt;
    const long permille = std::lround(value * 1000.0);
    if (permille <= 0 || permille >= 1000)
        return std::nullopt;
    return static_cast<uint16_t>(permille);
}

} // namespace

CanSettingRequest parse_can_setting(const std::vector<std::string> &words)
{
    std::map<std::string, std::string> given;
    for (const std::string &word : words) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            throw usage_error("\"" + word + "\" is not KEY=VALUE: bitrate=N [sample-point=F] [dbitrate=N] "
                              "[dsample-point=F] [restart-ms=N]");
        const std::string key = word.substr(0, equals);
        if (key != "bitrate" && key != "sample-point" && key != "dbitrate" && key != "dsample-point" &&
            key != "restart-ms")
            throw usage_error("unknown CAN setting \"" + key +
                              "\": use bitrate, sample-point, dbitrate, dsample-point or restart-ms");
        if (!given.emplace(key, word.substr(equals + 1)).second)
            throw usage_error("\"" + key + "\" is given twice");
    }
    if (!given.contains("bitrate"))
        throw usage_error("set-can needs bitrate=N, e.g. bitrate=500000");

    CanSettingRequest request;
    const auto rate = [&](const std::string &key, uint32_t &out) {
        const auto found = given.find(key);
        if (found == given.end())
            return;
        const auto value = parse_rate(found->second);
        if (!value)
            throw usage_error(key + "=\"" + found->second + "\" is not a bit rate: bit/s, e.g. 500000 or 500k");
        out = *value;
    };
    const auto point = [&](const std::string &key, uint16_t &out) {
        const auto found = given.find(key);
        if (found == given.end())
            return;
        const auto value = parse_sample_point(found->second);
        if (!value)
            throw usage_error(key + "=\"" + found->second + "\" is not a sample point: a fraction, e.g. 0.875");
        out = *value;
    };
    rate("bitrate", request.settings.bitrate);
    point("sample-point", request.settings.sample_point);
    rate("dbitrate", request.settings.data_bitrate);
    point("dsample-point", request.settings.data_sample_point);
    if (const auto found = given.find("restart-ms"); found != given.end()) {
        uint32_t ms = 0;
        const auto [end, error] = std::from_chars(found->second.data(), found->second.data() + found->second.size(), ms);
        if (found->second.empty() || error != std::errc{} || end != found->second.data() + found->second.size())
            throw usage_error("restart-ms=\"" + found->second + "\" is not a number of milliseconds");
        request.settings.restart_ms = ms;
        request.restart_given = true;
    }
    return request;
}
