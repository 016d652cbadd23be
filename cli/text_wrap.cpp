/*
 * Wraps text greedily: wrap_text cuts it at its line breaks and wrap_line refills each piece word
 * by word. Runs of blanks between words shrink to one; only the leading indent survives as
 * written.
 */
#include "text_wrap.h"

#include <sstream>
#include <vector>

#include "text_table.h"

namespace {

std::string wrap_line(const std::string &line, size_t width)
{
    const size_t indent_length = line.find_first_not_of(' ');
    // A line that is empty or all blanks comes back empty, without its indent.
    if (indent_length == std::string::npos)
        return "";
    const std::string indent = line.substr(0, indent_length);

    std::istringstream words(line.substr(indent_length));
    std::string out = indent;
    size_t used = indent_length;
    bool line_empty = true;
    std::string word;
    while (words >> word) {
        const size_t word_width = display_width(word);
        // With width 10 and indent 2, "alpha" brings used to 7; "beta" would need 7 + 1 + 4 = 12,
        // so it moves down. The line_empty test keeps an overlong word from leaving an empty line
        // before it.
        if (!line_empty && used + 1 + word_width > width) {
            out += "\n" + indent;
            used = indent_length;
            line_empty = true;
        }
        if (!line_empty) {
            out += ' ';
            ++used;
        }
        out += word;
        used += word_width;
        line_empty = false;
    }
    return out;
}

} // namespace

std::string wrap_text(const std::string &text, size_t width)
{
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        out += wrap_line(text.substr(start, end == std::string::npos ? std::string::npos : end - start), width);
        // The last piece gets no line break, so the text ends just as it came in.
        if (end == std::string::npos)
            return out;
        out += '\n';
        start = end + 1;
    }
}
