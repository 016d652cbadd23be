// A check that runs before the packaged toml++ sees any text. That version
// tests characters for being whitespace with a function whose result is
// undefined for most non-ASCII characters (it reaches __builtin_unreachable),
// and calls it on every character outside string values: in bare text, in
// quoted keys and table headers, and after a line-ending backslash in a
// multi-line string. TOML allows non-ASCII text only in strings and comments,
// so refusing it in those places refuses nothing a configuration needs.
#pragma once

#include <cstddef>
#include <string_view>

// 0 when the text is safe to parse; otherwise the (1-based) line of the first
// non-ASCII character in a place where the parser would test it.
size_t first_unsafe_toml_line(std::string_view text);

// The message for such a line, without the file and line prefix.
inline constexpr std::string_view kUnsafeTomlProblem =
    "non-ASCII character outside a string value or comment";
