/*
 * Lays out a table in two passes: the first finds the widest cell of each column, the second pads
 * cells to those widths.
 */
#include "text_table.h"

#include <algorithm>

#include "tidewell/utf8.h"

size_t display_width(const std::string &text)
{
    size_t width = 0;
    // Steps by whole characters; the loop ends only because each reported length is above zero.
    for (size_t i = 0; i < text.size(); i += next_utf8(text, i).length)
        ++width;
    return width;
}

std::string render_table(const std::vector<TableRow> &rows)
{
    std::vector<size_t> widths;
    for (const TableRow &row : rows) {
        // Rows may differ in length, so the longest one sets the number of columns.
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], display_width(row[column]));
    }

    std::string out;
    for (const TableRow &row : rows) {
        std::string line;
        for (size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            // A row's last cell gets no padding. In a column 7 wide, "0/1" is followed by 7 - 3 +
            // 2 = 6 blanks.
            if (column + 1 < row.size())
                line.append(widths[column] - display_width(row[column]) + 2, ' ');
        }
        // For a line of blanks only, npos + 1 wraps to 0 and the whole line goes.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}
