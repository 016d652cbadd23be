// pellion-setter -H ADDRESS: the remote bench the window works on, and how its
// title names it. Pure, so it needs neither Qt widgets nor a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BenchArgument {
    std::optional<std::string> host;  // "-H X", "-HX", "--host X" or "--host=X"; the last one wins
    std::string error;                // "-H" without a value
    std::vector<std::string_view> rest;  // the other arguments, in order
};

BenchArgument bench_argument(const std::vector<std::string_view> &arguments);

// The window's caption, followed by " — BENCH" only when the window works on a
// remote bench (`host` not empty): the local service keeps the caption as it is.
std::string window_caption(std::string_view caption, std::string_view host);
