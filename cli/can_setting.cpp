#include "can_setting.h"

#include <map>

#include "cli_error.h"
#include "tidewell/can_texts.h"

namespace {

const char *const kKeys = "bitrate=N, sample-point=F, dbitrate=N, dsample-point=F or restart-ms=N";

} // namespace

CanSettingRequest parse_can_setting(const std::vector<std::string> &words)
{
    std::map<std::string, std::string> given;
    for (const std::string &word : words) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos)
            throw usage_error("\"" + word + "\" is not KEY=VALUE: " + kKeys);
        const std::string key = word.substr(0, equals);
        if (key != "bitrate" && key != "sample-point" && key != "dbitrate" && key != "dsample-point" &&
            key != "restart-ms")
            throw usage_error("unknown CAN setting \"" + key +
                              "\": use bitrate, sample-point, dbitrate, dsample-point or restart-ms");
        if (!given.emplace(key, word.substr(equals + 1)).second)
            throw usage_error("\"" + key + "\" is given twice");
    }
    if (given.empty())
        throw usage_error(std::string("set-can needs a setting: ") + kKeys);

    CanSettingRequest request;
    const auto rate = [&](const std::string &key, std::optional<uint32_t> &out) {
        const auto found = given.find(key);
        if (found == given.end())
            return;
        out = parse_bitrate(found->second);
        if (!out)
            throw usage_error(key + "=\"" + found->second + "\" is not a bit rate: e.g. 500000, 500k or 2M");
    };
    const auto point = [&](const std::string &key, std::optional<uint16_t> &out) {
        const auto found = given.find(key);
        if (found == given.end())
            return;
        out = parse_sample_point_word(found->second);
        if (!out || *out == 0 || *out >= 1000)
            throw usage_error(key + "=\"" + found->second +
                              "\" is not a sample point: a fraction below 1 (0.875) or a percentage (87.5%)");
    };
    rate("bitrate", request.bitrate);
    if (request.bitrate == 0u)
        throw usage_error("bitrate=0 is no bit rate: e.g. 500000, 500k or 2M");
    point("sample-point", request.sample_point);
    rate("dbitrate", request.data_bitrate);
    point("dsample-point", request.data_sample_point);
    if (const auto found = given.find("restart-ms"); found != given.end()) {
        request.restart_ms = parse_milliseconds(found->second);
        if (!request.restart_ms)
            throw usage_error("restart-ms=\"" + found->second + "\" is not a number of milliseconds");
    }
    return request;
}

CanSettings settings_to_send(const CanSettingRequest &request, const std::optional<CanSettings> &in_force)
{
    CanSettings settings = in_force.value_or(CanSettings{});
    if (request.bitrate)
        settings.bitrate = *request.bitrate;
    if (settings.bitrate == 0)
        throw usage_error("the controller has no bit rate in force: give bitrate=N, e.g. bitrate=500000");
    if (request.sample_point)
        settings.sample_point = *request.sample_point;
    if (request.data_bitrate) {
        if (*request.data_bitrate == 0 && request.data_sample_point)
            throw usage_error("dsample-point needs a data phase: dbitrate=0 turns it off");
        if (settings.data_bitrate == 0 || *request.data_bitrate == 0)
            settings.data_sample_point = 0;  // a new data phase starts at the default
        settings.data_bitrate = *request.data_bitrate;
    }
    if (request.data_sample_point) {
        if (settings.data_bitrate == 0)
            throw usage_error("dsample-point needs a data phase: give dbitrate=N too");
        settings.data_sample_point = *request.data_sample_point;
    }
    if (request.restart_ms)
        settings.restart_ms = *request.restart_ms;
    return settings;
}

std::string can_run_difference(const CanSettingRequest &request, const CanSettings &in_force)
{
    std::string difference;
    const auto add = [&difference](const char *what, const std::string &runs, const std::string &asked) {
        if (runs == asked)
            return;
        difference += (difference.empty() ? "" : ", ") + std::string(what) + " " + runs + " (asked " + asked + ")";
    };
    if (request.bitrate)
        add("bit rate", bitrate_text(in_force.bitrate), bitrate_text(*request.bitrate));
    if (request.sample_point && *request.sample_point != 0)
        add("sample point", sample_point_text(in_force.sample_point), sample_point_text(*request.sample_point));
    if (request.data_bitrate && *request.data_bitrate != 0)
        add("data bit rate", bitrate_text(in_force.data_bitrate), bitrate_text(*request.data_bitrate));
    if (request.data_sample_point && *request.data_sample_point != 0)
        add("data sample point", sample_point_text(in_force.data_sample_point),
            sample_point_text(*request.data_sample_point));
    return difference;
}
