/*
 * Reads the arguments and the environment and hands back a choice or a finished sentence; printing
 * and exiting are left to the caller. The environment is reached only through the lookup passed
 * in. Both message builders use is_set and how_to_run, so they agree on what counts as set and end
 * with the same advice.
 */
#include "start_request.h"

namespace {

constexpr std::string_view how_to_run =
    "run it in a graphical session (or over ssh -X), or use pellionctl from a terminal";

bool is_set(const EnvironmentLookup &environment, const char *name)
{
    // A variable that is set but empty counts as unset.
    const char *value = environment(name);
    return value && *value;
}

} // namespace

StartRequest start_request(const std::vector<std::string_view> &arguments)
{
    for (std::string_view argument : arguments) {
        if (argument == "-h" || argument == "--help")
            return StartRequest::Help;
        if (argument == "-V" || argument == "--version")
            return StartRequest::Version;
    }
    return StartRequest::OpenWindow;
}

std::string missing_display_line(const std::vector<std::string_view> &arguments,
                                 const EnvironmentLookup &environment)
{
    for (std::string_view argument : arguments) {
        if (argument == "-platform")
            return {};
    }
    if (is_set(environment, "QT_QPA_PLATFORM") || is_set(environment, "DISPLAY")
        || is_set(environment, "WAYLAND_DISPLAY"))
        return {};
    return "pellion-setter: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
           "unset); "
           + std::string(how_to_run) + ".";
}

std::string unreachable_display_line(const EnvironmentLookup &environment)
{
    std::string named;
    // With WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 this builds " (WAYLAND_DISPLAY=wayland-0,
    // DISPLAY=:0"; the bracket is closed below only if one was opened.
    for (const char *variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        if (is_set(environment, variable)) {
            named += named.empty() ? " (" : ", ";
            named += std::string(variable) + "=" + environment(variable);
        }
    }
    if (!named.empty())
        named += ")";
    return "pellion-setter: cannot open the window on the display" + named + "; "
           + std::string(how_to_run) + ".";
}
