/*
 * Walks the text once, keeping just enough TOML structure to tell bare text, comments, headers and
 * strings apart. The main loop looks at the current byte and hands comments and strings to
 * helpers, which move the shared position past what they consume and keep the line count right.
 * Recording a line in unsafe_line_ ends the scan; since lines count from 1, a 0 there means
 * nothing was found.
 */
#include "config/toml_text_guard.h"

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    size_t run()
    {
        while (i_ < text_.size() && unsafe_line_ == 0) {
            const unsigned char c = byte();
            if (c == '\n') {
                newline();
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++i_;
            } else if (c == '#') {
                skip_comment();
            } else if (c == '[' && line_start_) {
                // Blanks leave line_start_ set, so an indented header is recognised too, while a
                // bracket after a key and '=' is not taken for one.
                ++i_;
                in_header_ = true;  // a table header runs to the end of its line
                // Triple quotes must be tested before single ones, or the first two would read as
                // an empty string.
                line_start_ = false;
            } else if (starts_with("\"\"\"")) {
                multi_line_basic();
            } else if (starts_with("'''")) {
                multi_line_literal();
            } else if (c == '"' || c == '\'') {
                // Comments and strings are consumed whole by their helpers, so a non-ASCII byte
                // that reaches the next test stands in bare text.
                single_line(static_cast<char>(c));
            } else if (c >= 0x80) {
                flag();
            } else {
                ++i_;
                line_start_ = false;
            }
        }
        return unsafe_line_;
    }

private:
    unsigned char byte(size_t ahead = 0) const { return static_cast<unsigned char>(text_[i_ + ahead]); }
    bool at_end() const { return i_ >= text_.size(); }
    bool starts_with(std::string_view s) const { return text_.substr(i_, s.size()) == s; }
    void flag() { unsafe_line_ = line_; }
    void newline()
    {
        ++line_;
        ++i_;
        line_start_ = true;
        in_header_ = false;
    }

    void skip_comment()
    {
        // Stops on the newline, not past it, so that run() counts the line and resets the header
        // state.
        while (!at_end() && byte() != '\n')
            ++i_;
    }

    // A string followed by '=' or '.' is a key; so is any string in a header.
    bool string_is_key() const
    {
        if (in_header_)
            return true;
        // Looks ahead from just past the closing quote without moving i_: in "é" = 1 it skips the
        // blank and finds '=', so the string is a key; in x = "é" it finds the line's end, so it
        // is a value.
        size_t k = i_;
        while (k < text_.size() && (text_[k] == ' ' || text_[k] == '\t'))
            ++k;
        return k < text_.size() && (text_[k] == '=' || text_[k] == '.');
    }

    void single_line(char quote)
    {
        const size_t line = line_;
        bool non_ascii = false;
        ++i_;
        // An unterminated string ends at its newline, which is left for run() to count.
        while (!at_end() && byte() != static_cast<unsigned char>(quote) && byte() != '\n') {
            non_ascii |= byte() >= 0x80;
            // In a basic string the backslash and the byte after it are passed together, so an
            // escaped quote does not close the string. Literal strings have no escapes.
            i_ += (quote == '"' && byte() == '\\' && i_ + 1 < text_.size() && byte(1) != '\n') ? 2 : 1;
        }
        if (!at_end() && byte() == static_cast<unsigned char>(quote))
            ++i_;
        line_start_ = false;
        if (non_ascii && string_is_key())
            unsafe_line_ = line;
    }

    void multi_line_literal()
    {
        i_ += 3;
        while (!at_end() && !starts_with("'''")) {
            if (byte() == '\n')
                ++line_;
            ++i_;
        }
        i_ += at_end() ? 0 : 3;
        line_start_ = false;
    }

    void multi_line_basic()
    {
        i_ += 3;
        bool skipping_whitespace = false;  // after a line-ending backslash
        while (!at_end() && unsafe_line_ == 0 && !starts_with("\"\"\"")) {
            const unsigned char c = byte();
            if (c == '\n')
                ++line_;
            if (c == '\\') {
                ++i_;
                if (at_end())
                    break;
                const unsigned char escaped = byte();
                if (escaped >= 0x80)
                    flag();
                // A backslash before whitespace starts a skip that lasts until the first other
                // character. With a backslash, a newline, two blanks and then é, the é is flagged,
                // on its own line.
                skipping_whitespace = escaped == ' ' || escaped == '\t' || escaped == '\r' || escaped == '\n';
                // This newline is consumed together with its backslash, so the count at the top of
                // the loop never sees it.
                if (escaped == '\n')
                    ++line_;
                ++i_;
                continue;
            }
            if (skipping_whitespace && c >= 0x80)
                flag();
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                skipping_whitespace = false;
            ++i_;
        }
        i_ += at_end() ? 0 : 3;
        line_start_ = false;
    }

    std::string_view text_;
    size_t i_ = 0;
    size_t line_ = 1;
    size_t unsafe_line_ = 0;
    bool line_start_ = true;
    bool in_header_ = false;
};

} // namespace

size_t first_unsafe_toml_line(std::string_view text)
{
    return Scanner(text).run();
}
