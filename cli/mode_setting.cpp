#include "mode_setting.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "cli_error.h"
#include "tidewell/types.h"

namespace {

enum class Speed { None, M10, M100, M1000 };
enum class Role { None, Leader, Follower };

const std::string expected_form =
    "expected \"aneg speeds=100,1000 roles=leader,follower\" or \"fixed SPEED ROLE\"";

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

Speed speed_of(const std::string &word)
{
    const std::string w = lower(word);
    if (w == "10" || w == "10m")
        return Speed::M10;
    if (w == "100" || w == "100m")
        return Speed::M100;
    if (w == "1000" || w == "1000m")
        return Speed::M1000;
    return Speed::None;
}

Role role_of(const std::string &word)
{
    const std::string w = lower(word);
    if (w == "leader")
        return Role::Leader;
    if (w == "follower")
        return Role::Follower;
    return Role::None;
}

// Splits every argument at blanks, so "fixed 1000 leader" may be one argument.
std::vector<std::string> split_words(const std::vector<std::string> &arguments)
{
    std::vector<std::string> words;
    for (const std::string &argument : arguments) {
        std::istringstream stream(argument);
        std::string word;
        while (stream >> word)
            words.push_back(word);
    }
    return words;
}

std::vector<std::string> split_list(const std::string &list, const std::string &key)
{
    std::vector<std::string> items;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = list.find(',', start);
        const std::string item = list.substr(start, comma - start);
        if (item.empty())
            throw usage_error("empty item in " + key + "=" + list);
        items.push_back(item);
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

ModeSetting parse_aneg(const std::vector<std::string> &words)
{
    ModeSetting setting;
    EthModeChoice &choice = setting.choice;
    choice.aneg = true;
    bool have_speeds = false;
    bool have_roles = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string &word = words[i];
        const auto equals = word.find('=');
        const std::string key = lower(word.substr(0, equals));
        if (equals == std::string::npos || (key != "speeds" && key != "roles"))
            throw usage_error("unexpected \"" + word + "\" in the mode setting: " + expected_form);
        const std::string list = word.substr(equals + 1);
        if (key == "speeds") {
            if (have_speeds)
                throw usage_error("speeds= is given twice");
            have_speeds = true;
            for (const std::string &item : split_list(list, key)) {
                switch (speed_of(item)) {
                case Speed::M10: setting.speed10 = true; break;
                case Speed::M100: choice.aneg100 = true; break;
                case Speed::M1000: choice.aneg1000 = true; break;
                case Speed::None:
                    throw usage_error("unknown speed \"" + item + "\": use 10, 100 or 1000");
                }
            }
        } else {
            if (have_roles)
                throw usage_error("roles= is given twice");
            have_roles = true;
            for (const std::string &item : split_list(list, key)) {
                switch (role_of(item)) {
                case Role::Leader: choice.anegLeader = true; break;
                case Role::Follower: choice.anegFollower = true; break;
                case Role::None:
                    throw usage_error("unknown role \"" + item + "\": use leader or follower");
                }
            }
        }
    }
    if (!have_speeds || !have_roles)
        throw usage_error("auto-negotiation needs at least one speed and one role, e.g. "
                          "\"aneg speeds=100,1000 roles=leader,follower\"");
    return setting;
}

ModeSetting parse_fixed(const std::vector<std::string> &words)
{
    if (words.size() != 3)
        throw usage_error("fixed mode takes one speed and one role, e.g. \"fixed 1000 leader\"");
    Speed speed = Speed::None;
    Role role = Role::None;
    // Speed and role may come in either order; each exactly once.
    for (size_t i = 1; i < words.size(); ++i) {
        const Speed s = speed_of(words[i]);
        const Role r = role_of(words[i]);
        if (s != Speed::None && speed == Speed::None)
            speed = s;
        else if (r != Role::None && role == Role::None)
            role = r;
        else
            throw usage_error("unexpected \"" + words[i] + "\" in fixed mode: "
                              "give one speed (10, 100 or 1000) and one role (leader or follower)");
    }
    ModeSetting setting;
    EthModeChoice &choice = setting.choice;
    choice.aneg = false;
    if (speed == Speed::M10) {
        setting.speed10 = true;
        setting.fixed10Leader = role == Role::Leader;
    } else if (speed == Speed::M100)
        choice.fixedItem = role == Role::Leader ? FixedMode100Leader : FixedMode100Follower;
    else
        choice.fixedItem = role == Role::Leader ? FixedMode1000Leader : FixedMode1000Follower;
    return setting;
}

std::string fixed_setting(int item)
{
    switch (item) {
    case FixedMode100Leader: return "fixed 100 leader";
    case FixedMode100Follower: return "fixed 100 follower";
    case FixedMode1000Leader: return "fixed 1000 leader";
    case FixedMode1000Follower: return "fixed 1000 follower";
    default: return {};
    }
}

std::string aneg_setting(const EthModeChoice &choice, bool speed10)
{
    std::string speeds = speed10 ? "10" : "";
    if (choice.aneg100)
        speeds += std::string(speeds.empty() ? "" : ",") + "100";
    if (choice.aneg1000)
        speeds += std::string(speeds.empty() ? "" : ",") + "1000";
    std::string roles;
    if (choice.anegLeader)
        roles += "leader";
    if (choice.anegFollower)
        roles += std::string(roles.empty() ? "" : ",") + "follower";
    return "aneg speeds=" + speeds + " roles=" + roles;
}

} // namespace

ModeSetting parse_mode_setting(const std::vector<std::string> &arguments)
{
    const std::vector<std::string> words = split_words(arguments);
    if (words.empty())
        throw usage_error("no mode setting given: " + expected_form);
    const std::string form = lower(words.front());
    if (form == "aneg")
        return parse_aneg(words);
    if (form == "fixed")
        return parse_fixed(words);
    throw usage_error("unknown mode \"" + words.front() + "\": " + expected_form);
}

uint16_t mode_setting_word(const ModeSetting &setting)
{
    // The codec's words never exceed 0x786, so they fit the library's 16 bits.
    uint16_t word = static_cast<uint16_t>(encode_mode_word(setting.choice));
    if (setting.speed10) {
        word |= TW_ETH_LINK_MODE_10MBIT;
        // A fixed 10 Mbit/s word has no dialog item: the codec gave full duplex alone.
        if (!setting.choice.aneg)
            word |= setting.fixed10Leader ? TW_ETH_LINK_MODE_LEADER : TW_ETH_LINK_MODE_FOLLOWER;
    }
    return word;
}

std::optional<std::string> mode_word_to_setting(uint16_t word)
{
    const bool speed10 = word & TW_ETH_LINK_MODE_10MBIT;
    const auto rest = static_cast<uint16_t>(word & ~TW_ETH_LINK_MODE_10MBIT);

    if (!(word & TW_ETH_LINK_MODE_ANEG) && speed10) {
        if (rest == (TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_LEADER))
            return "fixed 10 leader";
        if (rest == (TW_ETH_LINK_MODE_DUPLEX_FULL | TW_ETH_LINK_MODE_FOLLOWER))
            return "fixed 10 follower";
        return std::nullopt;
    }

    const EthModeChoice choice = decode_mode_word(rest);
    if (encode_mode_word(choice) != rest)
        return std::nullopt;
    if (choice.aneg) {
        const bool any_speed = speed10 || choice.aneg100 || choice.aneg1000;
        const bool any_role = choice.anegLeader || choice.anegFollower;
        if (!any_speed || !any_role)
            return std::nullopt;
        return aneg_setting(choice, speed10);
    }
    if (choice.fixedItem == FixedModeNone)
        return std::nullopt;
    return fixed_setting(choice.fixedItem);
}
