/*
 * Translates between the mode setting typed on the command line and the link mode bits, in both
 * directions. Parsing splits the arguments into words, picks the form by the first word and hands
 * all the words to the parser of that form, which returns a complete setting or throws a usage
 * error. The way back turns a mode word into text of the same form, or into nothing when no
 * setting matches it exactly.
 */
#include "mode_setting.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

#include "cli_error.h"
#include "tidewell/types.h"

namespace {

const std::string expected_form =
    "expected \"aneg speeds=100,1000 roles=leader,follower\" or \"fixed SPEED ROLE\"";

std::string lower(std::string text)
{
    // The character goes in as unsigned char because std::tolower is undefined for negative
    // values, which bytes of UTF-8 text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The speed bit a word names; 0 for none.
uint16_t speed_of(const std::string &word)
{
    const std::string w = lower(word);
    if (w == "10" || w == "10m")
        return TW_ETH_LINK_MODE_10MBIT;
    if (w == "100" || w == "100m")
        return TW_ETH_LINK_MODE_100MBIT;
    if (w == "1000" || w == "1000m")
        return TW_ETH_LINK_MODE_1000MBIT;
    return 0;
}

// The role bit a word names; 0 for none.
uint16_t role_of(const std::string &word)
{
    const std::string w = lower(word);
    if (w == "leader")
        return TW_ETH_LINK_MODE_LEADER;
    if (w == "follower")
        return TW_ETH_LINK_MODE_FOLLOWER;
    return 0;
}

// Splits every argument at blanks, so "fixed 1000 leader" may be one argument.
std::vector<std::string> split_words(const std::vector<std::string> &arguments)
{
    std::vector<std::string> words;
    for (const std::string &argument : arguments) {
        std::istringstream stream(argument);
        std::string word;
        // Extraction skips runs of blanks, so an argument that is empty or all blanks adds no
        // word.
        while (stream >> word)
            words.push_back(word);
    }
    return words;
}

// Splits at commas and never returns an empty list: "100,,1000", "100," and an empty list all fail
// on an empty item.
std::vector<std::string> split_list(const std::string &list, const std::string &key)
{
    std::vector<std::string> items;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = list.find(',', start);
        // For "100,1000" the first comma is at 3, giving "100", and the next start is 4. No comma
        // follows, so the length is far too large and substr cuts it at the end, giving "1000".
        const std::string item = list.substr(start, comma - start);
        if (item.empty())
            throw usage_error("empty item in " + key + "=" + list);
        items.push_back(item);
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

LinkModeSetting parse_aneg(const std::vector<std::string> &words)
{
    LinkModeSetting setting{true, 0, 0};
    bool have_speeds = false;
    bool have_roles = false;
    // Word 0 is the form itself. The two keys may come in either order.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string &word = words[i];
        const auto equals = word.find('=');
        // Without an equals sign this takes the whole word, and the test below refuses it.
        const std::string key = lower(word.substr(0, equals));
        if (equals == std::string::npos || (key != "speeds" && key != "roles"))
            throw usage_error("unexpected \"" + word + "\" in the mode setting: " + expected_form);
        const std::string list = word.substr(equals + 1);
        if (key == "speeds") {
            // A second list is refused even if it equals the first, instead of being merged with
            // it.
            if (have_speeds)
                throw usage_error("speeds= is given twice");
            have_speeds = true;
            for (const std::string &item : split_list(list, key)) {
                const uint16_t speed = speed_of(item);
                if (speed == 0)
                    throw usage_error("unknown speed \"" + item + "\": use 10, 100 or 1000");
                // Bits are combined with OR, so a speed repeated within the list, as in "100,100",
                // changes nothing.
                setting.speeds |= speed;
            }
        } else {
            if (have_roles)
                throw usage_error("roles= is given twice");
            have_roles = true;
            for (const std::string &item : split_list(list, key)) {
                const uint16_t role = role_of(item);
                if (role == 0)
                    throw usage_error("unknown role \"" + item + "\": use leader or follower");
                setting.roles |= role;
            }
        }
    }
    // A key that was seen has set at least one bit, since empty lists and unknown items have
    // already thrown. The two flags are therefore enough to show that neither set is empty.
    if (!have_speeds || !have_roles)
        throw usage_error("auto-negotiation needs at least one speed and one role, e.g. "
                          "\"aneg speeds=100,1000 roles=leader,follower\"");
    return setting;
}

LinkModeSetting parse_fixed(const std::vector<std::string> &words)
{
    // Three words are the form, one speed and one role. With the loop below, where each word must
    // fill a field that is still empty, this guarantees that both are set at the end.
    if (words.size() != 3)
        throw usage_error("fixed mode takes one speed and one role, e.g. \"fixed 1000 leader\"");
    LinkModeSetting setting{false, 0, 0};
    // Speed and role may come in either order; each exactly once.
    for (size_t i = 1; i < words.size(); ++i) {
        const uint16_t speed = speed_of(words[i]);
        const uint16_t role = role_of(words[i]);
        // In "fixed 1000 100" the second speed finds the field taken and is no role either, so it
        // ends in the error; "fixed leader 1000" passes.
        if (speed != 0 && setting.speeds == 0)
            setting.speeds = speed;
        else if (role != 0 && setting.roles == 0)
            setting.roles = role;
        else
            throw usage_error("unexpected \"" + words[i] + "\" in fixed mode: "
                              "give one speed (10, 100 or 1000) and one role (leader or follower)");
    }
    return setting;
}

// "10,100,1000", "leader,follower": the named bits of `bits`, in this order.
std::string list_text(uint16_t bits, const std::vector<std::pair<uint16_t, const char *>> &names)
{
    std::string text;
    for (const auto &[bit, name] : names) {
        // The order comes from the table, not from the user's input: bits for 1000 and 10 give
        // "10,1000". Bits that are not in the table are left out.
        if (bits & bit)
            text += std::string(text.empty() ? "" : ",") + name;
    }
    return text;
}

std::string speeds_text(uint16_t speeds)
{
    return list_text(speeds, {{TW_ETH_LINK_MODE_10MBIT, "10"},
                              {TW_ETH_LINK_MODE_100MBIT, "100"},
                              {TW_ETH_LINK_MODE_1000MBIT, "1000"}});
}

std::string roles_text(uint16_t roles)
{
    return list_text(roles, {{TW_ETH_LINK_MODE_LEADER, "leader"}, {TW_ETH_LINK_MODE_FOLLOWER, "follower"}});
}

} // namespace

LinkModeSetting parse_mode_setting(const std::vector<std::string> &arguments)
{
    const std::vector<std::string> words = split_words(arguments);
    if (words.empty())
        throw usage_error("no mode setting given: " + expected_form);
    // The form is compared in lower case, so "ANEG" works, while the error below quotes the word
    // as it was typed.
    const std::string form = lower(words.front());
    if (form == "aneg")
        return parse_aneg(words);
    if (form == "fixed")
        return parse_fixed(words);
    throw usage_error("unknown mode \"" + words.front() + "\": " + expected_form);
}

std::optional<std::string> mode_word_to_setting(uint16_t word)
{
    const std::optional<LinkModeSetting> setting = exact_link_mode_setting(word);
    if (!setting)
        return std::nullopt;
    // The text uses the words parse_mode_setting reads, so a script can pass it back, for example
    // "aneg speeds=100,1000 roles=leader".
    if (setting->aneg)
        return "aneg speeds=" + speeds_text(setting->speeds) + " roles=" + roles_text(setting->roles);
    return "fixed " + speeds_text(setting->speeds) + " " + roles_text(setting->roles);
}
