/*
 * Formats what the watch saw as single lines, returned without a line break for the caller to
 * write. The caller turns the moment into text once with watch_timestamp and passes that string to
 * a text or a JSON builder, which puts it in unchanged. Both change builders branch on the kind of
 * the change, and before and after are used only for Changed. Nothing is kept between calls.
 */
#include "watch_lines.h"

#include <cstdio>
#include <ctime>

#include "json_output.h"

using json = OutputJson;

namespace {

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

// Tests whether an interface is present, not its value: interface 0 gives "serial:2207140011/0", a
// change of the device itself "serial:2207140011".
std::string where(const WatchChange &change)
{
    std::string text = "serial:" + std::to_string(change.serial);
    if (change.interface_)
        text += "/" + std::to_string(*change.interface_);
    return text;
}

// "Link state" -> "link_state", "Configured mode(s)" -> "configured_modes",
// the names interface_json uses.
std::string json_field(const std::string &field)
{
    std::string name;
    for (const char c : field) {
        // Only ASCII capitals are lowered, whatever the locale; other characters pass unchanged.
        if (c == ' ')
            name += '_';
        else if (c == '(' || c == ')')
            continue;
        else
            name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return name;
}

const char *event_name(WatchChange::Kind kind)
{
    switch (kind) {
    case WatchChange::Kind::Appeared:
        return "appeared";
    case WatchChange::Kind::Vanished:
        return "vanished";
    case WatchChange::Kind::Changed:
        return "changed";
    }
    // Reached only when kind holds a value outside the enumerators.
    return "changed";
}

} // namespace

std::string watch_timestamp(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    char offset[8];
    std::strftime(offset, sizeof offset, "%z", &local); // +0100
    char text[48];
    // Milliseconds are padded to three digits, so 7 gives ".007". ISO 8601's extended form wants a
    // colon in the offset, which %z leaves out: "+0100" is split into "+01" and "00" and becomes
    // "+01:00".
    std::snprintf(text, sizeof text, "%s.%03d%.3s:%.2s", date, static_cast<int>(millis < 0 ? millis + 1000 : millis),
                  offset, offset + 3);
    return text;
}

std::string change_text_line(const std::string &time, const WatchChange &change)
{
    std::string line = time + " " + where(change) + " ";
    switch (change.kind) {
    case WatchChange::Kind::Appeared:
        return line + "appeared: " + quoted(change.name);
    case WatchChange::Kind::Vanished:
        return line + "vanished: " + quoted(change.name);
    case WatchChange::Kind::Changed:
        break;
    }
    // Quotes keep an empty name or one with spaces at its ends visible, as in Name: "" -> "Port
    // 3".
    if (change.field == "Name")
        return line + "Name: " + quoted(change.before) + " -> " + quoted(change.after);
    return line + change.field + ": " + change.before + " -> " + change.after;
}

std::string change_json_line(const std::string &time, const WatchChange &change)
{
    // The interface key is present in every change line, null for the device itself, so a script
    // need not test for it.
    json line = {{"time", time},
                 {"event", event_name(change.kind)},
                 {"serial_number", change.serial},
                 {"interface", change.interface_ ? json(*change.interface_) : json(nullptr)},
                 {"name", change.name}};
    // A script must check event before it reads these three keys; appeared and vanished lines lack
    // them.
    if (change.kind == WatchChange::Kind::Changed) {
        line["field"] = json_field(change.field);
        line["before"] = change.before;
        line["after"] = change.after;
    }
    return line.dump();
}

std::string service_text_line(const std::string &time, bool reachable, const std::string &reason)
{
    if (reachable)
        return time + " service reachable";
    return time + " service unreachable: " + reason;
}

std::string service_json_line(const std::string &time, bool reachable, const std::string &reason)
{
    json line = {{"time", time}, {"event", reachable ? "service_reachable" : "service_unreachable"}};
    // The reason is ignored when the service is reachable, and the key is then left out.
    if (!reachable)
        line["reason"] = reason;
    return line.dump();
}
