// What the command line and the environment ask of pellion-setter before any
// window exists: a help or version answer, and whether a display is named to
// open the window on. Pure, so it needs neither Qt nor a display.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class StartRequest { OpenWindow, Help, Version };

// "-h"/"--help" or "-V"/"--version" anywhere among the arguments (the first of
// them wins); else the window. `arguments` excludes the program's own path.
StartRequest start_request(const std::vector<std::string_view> &arguments);

// Looks up an environment variable; null when it is unset.
using EnvironmentLookup = std::function<const char *(const char *)>;

// The one line said when no display is named: no platform chosen (Qt's
// "-platform" argument or QT_QPA_PLATFORM) and neither DISPLAY nor
// WAYLAND_DISPLAY set. Empty when a display is named; it may still fail to open.
std::string missing_display_line(const std::vector<std::string_view> &arguments,
                                 const EnvironmentLookup &environment);

// The one line said when the named display could not be opened.
std::string unreachable_display_line(const EnvironmentLookup &environment);
