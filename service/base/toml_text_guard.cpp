#include "base/toml_text_guard.h"

namespace {

// The parser refuses deeper nesting of arrays and inline tables.
constexpr int kDeepestNesting = 256;

bool is_bare_key_byte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Numbers, booleans, dates and times, inf and nan.
bool is_bare_value_byte(unsigned char c)
{
    return is_bare_key_byte(c) || c == '+' || c == '.' || c == ':';
}

bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Scans the text by TOML's grammar. Two internal exceptions end the scan:
// Refused at a non-ASCII byte the guard refuses, Lost where the text stops
// following the grammar.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    TomlTextScan run()
    {
        try {
            while (!at_end())
                expression();
        } catch (const Refused &) {
        } catch (const Lost &) {
            refuse_any_non_ascii_from_here();
        }
        return result_;
    }

private:
    struct Refused {};
    struct Lost {};

    bool at_end() const { return i_ >= text_.size(); }
    unsigned char byte(size_t ahead = 0) const
    {
        return i_ + ahead < text_.size() ? static_cast<unsigned char>(text_[i_ + ahead]) : 0;
    }
    bool starts_with(std::string_view s) const { return text_.substr(i_, s.size()) == s; }
    bool at_newline() const { return byte() == '\n' || (byte() == '\r' && byte(1) == '\n'); }
    // A carriage return is only allowed before a line feed; the parser stops at any other.
    bool at_lone_carriage_return() const { return byte() == '\r' && byte(1) != '\n'; }

    [[noreturn]] void refuse(UnsafeTomlPlace place)
    {
        result_.unsafe_line = line_;
        result_.place = place;
        throw Refused{};
    }
    [[noreturn]] static void lost() { throw Lost{}; }

    void refuse_any_non_ascii_from_here()
    {
        for (; !at_end(); ++i_) {
            if (byte() == '\n')
                ++line_;
            else if (byte() >= 0x80) {
                result_.unsafe_line = line_;
                result_.place = UnsafeTomlPlace::outside_strings;
                return;
            }
        }
    }

    void expect(char c)
    {
        if (at_end() || byte() != static_cast<unsigned char>(c))
            lost();
        ++i_;
    }

    void newline()
    {
        i_ += byte() == '\r' ? 2 : 1;
        ++line_;
    }

    void skip_blanks()
    {
        while (byte() == ' ' || byte() == '\t')
            ++i_;
    }

    // '#' to the end of the line; any byte but the line's end belongs to it.
    void comment()
    {
        ++i_;
        for (; !at_end() && byte() != '\n'; ++i_) {
            if (at_lone_carriage_return())
                lost();
            if (byte() >= 0x80)
                ++result_.in_comments;
        }
    }

    // Blanks, an optional comment, then the line's end or the text's.
    void end_of_line()
    {
        skip_blanks();
        if (byte() == '#')
            comment();
        if (at_end())
            return;
        if (!at_newline())
            outside();
        newline();
    }

    // A byte that belongs to no string or comment where the grammar expects
    // something else: refused when non-ASCII, otherwise a syntax error.
    [[noreturn]] void outside()
    {
        if (byte() >= 0x80)
            refuse(UnsafeTomlPlace::outside_strings);
        lost();
    }

    // One line of the document: blank, a comment, a table header or a key/value pair.
    void expression()
    {
        skip_blanks();
        if (at_end())
            return;
        if (at_newline()) {
            newline();
            return;
        }
        if (byte() == '#') {
            comment();
            return;
        }
        if (byte() == '[')
            table_header();
        else
            key_value(0);
        end_of_line();
    }

    void table_header()
    {
        const bool array_of_tables = starts_with("[[");
        i_ += array_of_tables ? 2 : 1;
        skip_blanks();
        key();
        skip_blanks();
        expect(']');
        if (array_of_tables)
            expect(']');
    }

    // A dotted key: simple keys joined by '.', with blanks around the dots.
    void key()
    {
        simple_key();
        for (;;) {
            const size_t before = i_;
            skip_blanks();
            if (byte() != '.') {
                i_ = before;
                return;
            }
            ++i_;
            skip_blanks();
            simple_key();
        }
    }

    void simple_key()
    {
        if (byte() == '"' || byte() == '\'') {
            if (starts_with("\"\"\"") || starts_with("'''"))
                lost();  // no multi-line strings in keys
            single_line_string(/*in_key=*/true);
        } else if (is_bare_key_byte(byte())) {
            while (is_bare_key_byte(byte()))
                ++i_;
        } else {
            outside();
        }
    }

    void key_value(int depth)
    {
        key();
        skip_blanks();
        expect('=');
        skip_blanks();
        value(depth);
    }

    void value(int depth)
    {
        if (starts_with("\"\"\""))
            multi_line_basic_string();
        else if (starts_with("'''"))
            multi_line_literal_string();
        else if (byte() == '"' || byte() == '\'')
            single_line_string(/*in_key=*/false);
        else if (byte() == '[')
            array(depth + 1);
        else if (byte() == '{')
            inline_table(depth + 1);
        else
            bare_value();
    }

    // A number, boolean, date or time. The one blank a value may hold sits
    // between a date and a time ("1979-05-27 07:32:00").
    void bare_value()
    {
        const size_t start = i_;
        if (!is_bare_value_byte(byte()))
            outside();
        while (is_bare_value_byte(byte()))
            ++i_;
        const bool date = i_ - start == 10 && text_[start + 4] == '-' && text_[start + 7] == '-';
        if (date && byte() == ' ' && is_digit(byte(1))) {
            ++i_;
            while (is_bare_value_byte(byte()))
                ++i_;
        }
    }

    // Inside an array: blanks, line ends and comments may sit between values.
    void skip_array_space()
    {
        for (;;) {
            skip_blanks();
            if (at_newline())
                newline();
            else if (byte() == '#')
                comment();
            else
                return;
        }
    }

    void array(int depth)
    {
        if (depth > kDeepestNesting)
            lost();
        ++i_;
        for (;;) {
            skip_array_space();
            if (byte() == ']') {
                ++i_;
                return;
            }
            value(depth);
            skip_array_space();
            if (byte() == ',') {
                ++i_;
                continue;
            }
            if (byte() == ']') {
                ++i_;
                return;
            }
            outside();
        }
    }

    // { key = value, ... } on one line, without a trailing comma.
    void inline_table(int depth)
    {
        if (depth > kDeepestNesting)
            lost();
        ++i_;
        skip_blanks();
        if (byte() == '}') {
            ++i_;
            return;
        }
        for (;;) {
            skip_blanks();
            key_value(depth);
            skip_blanks();
            if (byte() == ',') {
                ++i_;
                continue;
            }
            if (byte() == '}') {
                ++i_;
                return;
            }
            outside();
        }
    }

    // "basic" or 'literal' on one line. In a basic string a backslash takes
    // the next byte with it, so an escaped quote does not end the string.
    void single_line_string(bool in_key)
    {
        const unsigned char quote = byte();
        ++i_;
        for (;;) {
            if (at_end() || byte() == '\n' || byte() == '\r')
                lost();
            const unsigned char c = byte();
            if (c == quote) {
                ++i_;
                return;
            }
            if (quote == '"' && c == '\\') {
                ++i_;  // the escaped byte is content, whatever it is
                if (at_end() || byte() == '\n' || byte() == '\r')
                    lost();
            }
            if (byte() >= 0x80) {
                if (in_key)
                    refuse(UnsafeTomlPlace::key);
                ++result_.in_string_values;
            }
            ++i_;
        }
    }

    // The closing delimiter of a multi-line string is the last three of a run
    // of three to five quotes; the ones before are content.
    bool closes_multi_line(unsigned char quote)
    {
        size_t run = 0;
        while (run < 5 && byte(run) == quote)
            ++run;
        if (run < 3) {
            i_ += run;
            return false;
        }
        i_ += run;
        return true;
    }

    void multi_line_literal_string()
    {
        i_ += 3;
        for (;;) {
            if (at_end() || at_lone_carriage_return())
                lost();
            if (byte() == '\'') {
                if (closes_multi_line('\''))
                    return;
                continue;
            }
            if (byte() == '\n')
                ++line_;
            else if (byte() >= 0x80)
                ++result_.in_string_values;
            ++i_;
        }
    }

    // After a line-ending backslash the parser trims blanks and line ends and
    // tests the first other character for being whitespace; it tests an escaped
    // character the same way. Non-ASCII bytes are refused in both places.
    void multi_line_basic_string()
    {
        i_ += 3;
        bool trimming = false;  // after a line-ending backslash
        for (;;) {
            if (at_end() || at_lone_carriage_return())
                lost();
            const unsigned char c = byte();
            if (c == '"') {
                trimming = false;
                if (closes_multi_line('"'))
                    return;
                continue;
            }
            if (c == '\\') {
                trimming = false;
                ++i_;
                const unsigned char escaped = byte();
                if (at_end())
                    lost();
                if (escaped >= 0x80)
                    refuse(UnsafeTomlPlace::multi_line_escape);
                if (escaped == ' ' || escaped == '\t' || escaped == '\r' || escaped == '\n') {
                    skip_blanks();
                    if (byte() >= 0x80)
                        refuse(UnsafeTomlPlace::multi_line_escape);
                    if (!at_newline())
                        lost();  // a line-ending backslash must end its line
                    trimming = true;
                    continue;
                }
                ++i_;
                continue;
            }
            if (c == '\n') {
                ++line_;
            } else if (c >= 0x80) {
                if (trimming)
                    refuse(UnsafeTomlPlace::multi_line_escape);
                ++result_.in_string_values;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                trimming = false;
            }
            ++i_;
        }
    }

    std::string_view text_;
    size_t i_ = 0;
    size_t line_ = 1;
    TomlTextScan result_;
};

} // namespace

TomlTextScan scan_toml_text(std::string_view text)
{
    return Scanner(text).run();
}

size_t first_unsafe_toml_line(std::string_view text)
{
    return scan_toml_text(text).unsafe_line;
}
