// What pellion-setter decides before any window exists.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "start_request.h"

namespace {

TEST(StartRequest, HelpAndVersionAnywhereTheFirstWinning)
{
    struct Case {
        std::vector<std::string_view> arguments;
        StartRequest expected;
    };
    // The first recognised argument decides, so "-d" is passed over and "--version" beats a later
    // "-h". The last row holds near misses: matching is exact in case and number of dashes, so
    // none of them counts as a request.
    const Case cases[] = {
        {{}, StartRequest::OpenWindow},
        {{"-d"}, StartRequest::OpenWindow},
        {{"-h"}, StartRequest::Help},
        {{"-d", "--help"}, StartRequest::Help},
        {{"-V"}, StartRequest::Version},
        {{"--version", "-h"}, StartRequest::Version},
        {{"-help", "--Help", "-v", "help"}, StartRequest::OpenWindow},
    };
    for (const Case &c : cases)
        EXPECT_EQ(start_request(c.arguments), c.expected) << c.arguments.size() << " arguments";
}

TEST(StartRequest, ADisplayIsMissingOnlyWhenNothingNamesOne)
{
    struct Case {
        const char *name;
        std::vector<std::string_view> arguments;
        std::map<std::string, std::string> environment;
        bool missing;
    };
    // An empty DISPLAY counts as unset. Choosing a platform, by variable or by argument, is enough
    // without a display, since a platform such as offscreen needs none.
    const Case cases[] = {
        {"nothing", {}, {}, true},
        {"empty DISPLAY", {}, {{"DISPLAY", ""}}, true},
        {"X display", {}, {{"DISPLAY", ":0"}}, false},
        {"Wayland display", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {"platform chosen", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {"platform argument", {"-platform", "offscreen"}, {}, false},
    };
    for (const Case &c : cases) {
        // Behaves like getenv: null for an unset variable, otherwise a pointer into the case's
        // map, which stays valid as long as the case table lives.
        const auto lookup = [&](const char *variable) -> const char * {
            const auto found = c.environment.find(variable);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        // The returned line doubles as the answer: empty means that a display or platform was
        // named, other text is the complaint itself.
        EXPECT_EQ(!missing_display_line(c.arguments, lookup).empty(), c.missing) << c.name;
    }
    const auto none = [](const char *) -> const char * { return nullptr; };
    EXPECT_EQ(missing_display_line({}, none),
              "pellion-setter: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
              "unset); run it in a graphical session (or over ssh -X), or use pellionctl from a "
              "terminal.");
    // DISPLAY alone is set here, and its value ":7" must reappear in the line.
    const auto x = [](const char *variable) -> const char * {
        return std::string_view(variable) == "DISPLAY" ? ":7" : nullptr;
    };
    EXPECT_EQ(unreachable_display_line(x),
              "pellion-setter: cannot open the window on the display (DISPLAY=:7); run it in a "
              "graphical session (or over ssh -X), or use pellionctl from a terminal.");
}

} // namespace
