/*
 * Reads KEY=VALUE words in two passes. The first splits them into a map and rejects malformed,
 * unknown and repeated keys; the second converts the values in a fixed order. A mistake in the
 * form of one word is therefore reported before a bad value in another, and fields whose key is
 * absent keep their defaults.
 */
#include "can_setting.h"

#include <map>

#include "cli_error.h"
#include "tidewell/can_texts.h"

CanSettingRequest parse_can_setting(const std::vector<std::string> &words)
{
    std::map<std::string, std::string> given;
    for (const std::string &word : words) {
        // The first "=" splits the word, so "bitrate=5=0" has the value "5=0", which is left to
        // the value parser.
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            throw usage_error("\"" + word + "\" is not KEY=VALUE: bitrate=N [sample-point=F] [dbitrate=N] "
                              "[dsample-point=F] [restart-ms=N]");
        const std::string key = word.substr(0, equals);
        if (key != "bitrate" && key != "sample-point" && key != "dbitrate" && key != "dsample-point" &&
            key != "restart-ms")
            throw usage_error("unknown CAN setting \"" + key +
                              "\": use bitrate, sample-point, dbitrate, dsample-point or restart-ms");
        // emplace leaves an existing entry alone and reports false, which reveals the repeat.
        if (!given.emplace(key, word.substr(equals + 1)).second)
            throw usage_error("\"" + key + "\" is given twice");
    }
    if (!given.contains("bitrate"))
        throw usage_error("set-can needs bitrate=N, e.g. bitrate=500000");

    CanSettingRequest request;
    // Writes to out only when the key was given and its value parsed.
    const auto rate = [&](const std::string &key, uint32_t &out) {
        const auto found = given.find(key);
        if (found == given.end())
            return;
        const auto value = parse_bitrate(found->second);
        if (!value)
            throw usage_error(key + "=\"" + found->second + "\" is not a bit rate: e.g. 500000, 500k or 2M");
        out = *value;
    };
    const auto point = [&](const std::string &key, uint16_t &out) {
        const auto found = given.find(key);
        if (found == given.end())
            return;
        const auto value = parse_sample_point(found->second);
        // Accepts 1 to 999 thousandths, so both ends of the bit, 0 and 1000, are refused.
        if (!value || *value == 0 || *value >= 1000)
            throw usage_error(key + "=\"" + found->second + "\" is not a sample point: e.g. 0.875 or 87.5%");
        out = *value;
    };
    rate("bitrate", request.settings.bitrate);
    point("sample-point", request.settings.sample_point);
    rate("dbitrate", request.settings.data_bitrate);
    point("dsample-point", request.settings.data_sample_point);
    if (const auto found = given.find("restart-ms"); found != given.end()) {
        const auto ms = parse_milliseconds(found->second);
        if (!ms)
            throw usage_error("restart-ms=\"" + found->second + "\" is not a number of milliseconds");
        request.settings.restart_ms = *ms;
        // Lets run_set_can tell an explicit restart-ms=0 from a delay that was left out.
        request.restart_given = true;
    }
    return request;
}
