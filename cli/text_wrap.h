// Help texts wrapped to a terminal's width.
#pragma once

#include <cstddef>
#include <string>

// Breaks each line of `text` at blanks so that no line is wider than `width`
// columns; a line's leading blanks indent its continuation lines too, so
// indented examples stay indented. A word wider than the room left stays
// whole on a line of its own. Line breaks already in the text are kept.
std::string wrap_text(const std::string &text, size_t width);
