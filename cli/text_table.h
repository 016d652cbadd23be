// Plain-text tables for people: columns padded to their widest cell, two
// blanks between columns, no trailing blanks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

using TableRow = std::vector<std::string>;

// Columns a text takes on a terminal: one per UTF-8 character.
size_t display_width(const std::string &text);

// Each row ends with a line break. Widths count UTF-8 characters, not bytes.
std::string render_table(const std::vector<TableRow> &rows);
