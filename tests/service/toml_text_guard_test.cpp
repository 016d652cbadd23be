/*
 * Checks the guard that looks for non-ASCII characters in TOML text outside string values and
 * comments, and that the configuration parser passes its finding on. The guard returns the first
 * offending line, counted from 1, or 0 when there is none.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/config_parser.h"
#include "base/toml_text_guard.h"

TEST(TomlTextGuard, NonAsciiOnlyInStringValuesAndComments)
{
    struct Case {
        const char *what;
        std::string text;
        size_t expected_line;  // 0: safe
    };
    const Case cases[] = {
        {"string value", "name = \"Pr\xC3\xBC" "f\"\n", 0},
        {"literal value", "name = 'Pr\xC3\xBC" "f'\n", 0},
        {"comment", "# Pr\xC3\xBC" "fstand\na = 1\n", 0},
        {"array of strings", "a = [\"\xC3\xA4\", '\xC3\xB6']\n", 0},
        {"inline table value", "x = { n = \"\xC3\xA4\" }\n", 0},
        {"multi-line strings", "a = \"\"\"\n\xC3\xA4\n\"\"\"\nb = '''\xC3\xB6'''\n", 0},
        {"line-ending backslash then ASCII", "a = \"\"\"x \\\n   y \xC3\xA4\"\"\"\n", 0},
        {"escaped quote before non-ASCII", "a = \"\\\"\xC3\xA4\"\n", 0},
        {"bare value", "a = 1\nname = \xC3\xA4\n", 2},
        {"quoted key", "\"\xC3\xA4\" = 1\n", 1},
        {"dotted quoted key", "a.'\xC3\xA4'.b = 1\n", 1},
        {"inline table key", "x = { \"\xC3\xA4\" = 1 }\n", 1},
        {"table header", "a = 1\n[\"\xC3\xA4\"]\n", 2},
        {"array of tables header", "[[a.\"\xEF\xB9\xB0\"]]\n", 1},
        {"after a line-ending backslash", "a = \"\"\"x \\\n   \xC3\xA4\"\"\"\n", 2},
        {"escaped non-ASCII in a multi-line string", "a = \"\"\"\\\xC3\xA4\"\"\"\n", 1},
        {"array over lines with comments", "a = [\n  \"\xC3\xA4\", # \xC3\xB6\n  '\xC3\xBC',\n]\n", 0},
        {"date and time with a space, then a string", "d = 1979-05-27 07:32:00\nn = \"\xC3\xA4\"\n", 0},
        {"five quotes close a multi-line string", "a = \"\"\"x\"\"\"\"\"\nb = 1\xC3\xA4\n", 2},
        {"stray quote after a number", "a = 1'\xEF\xBA\xBF\n", 1},
        {"anything after the text stops being TOML", "a = 1 2\nb = \"\xC3\xA4\"\n", 2},
        {"a carriage return that ends no line", "# x\r\xC3\xA4\n", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(first_unsafe_toml_line(c.text), c.expected_line) << c.what;
}

TEST(TomlTextGuard, ConfigParserReportsTheLine)
{
    const ConfigResult config = parse_config("\n\nname = \xC3\xA4\n", "bench.toml");
    EXPECT_EQ(config.error, "bench.toml:3: " + std::string(kUnsafeTomlProblem));
}
