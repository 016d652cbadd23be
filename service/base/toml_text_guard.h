// A check that runs before the packaged toml++ sees any text. That version
// tests characters for being whitespace with a function whose result is
// undefined for many non-ASCII characters (it reaches __builtin_unreachable),
// and calls it on characters outside string values: in bare text, after keys
// and values, and after a backslash in a multi-line basic string. TOML allows
// non-ASCII text only in strings and comments, so the guard follows TOML's
// lexical grammar (comments, keys, table headers, the four kinds of strings
// with their escapes, arrays, inline tables, bare values) and lets non-ASCII
// bytes through only inside string values and comments. Where the text stops
// following the grammar, the parser reports a syntax error at or before that
// point; the guard can no longer tell strings apart there, so it refuses any
// non-ASCII byte after it.
//
// Quoted keys are strings too, but nothing in the service's files needs a
// non-ASCII key, so the guard refuses those as well rather than trust the
// parser's key handling.
#pragma once

#include <cstddef>
#include <string_view>

// Where the guard found the first non-ASCII byte it refuses.
enum class UnsafeTomlPlace {
    none,                 // nothing refused
    outside_strings,      // bare text, or after the text stopped following TOML's grammar
    key,                  // a quoted key or table header
    multi_line_escape,    // after a backslash in a multi-line basic string
};

struct TomlTextScan {
    size_t unsafe_line = 0;  // 1-based line of the refused byte; 0 when the text is safe
    UnsafeTomlPlace place = UnsafeTomlPlace::none;
    // Non-ASCII bytes let through, by where they sit (counted up to the refused
    // byte); they let a fuzz target compare the guard with the parser.
    size_t in_string_values = 0;
    size_t in_comments = 0;
};

TomlTextScan scan_toml_text(std::string_view text);

// 0 when the text is safe to parse; otherwise the (1-based) line of the first
// non-ASCII byte in a place where the parser would test it.
size_t first_unsafe_toml_line(std::string_view text);

// The message for such a line, without the file and line prefix.
inline constexpr std::string_view kUnsafeTomlProblem =
    "non-ASCII character outside a string value or comment";
