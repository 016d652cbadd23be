#include "base/toml_reading.h"

#include <algorithm>

#include "base/toml_text_guard.h"

toml::table parse_toml(std::string_view text, std::string_view source_name)
{
    // A result of 0 means no line was refused, which works because lines count from 1.
    if (const size_t line = first_unsafe_toml_line(text))
        throw TomlError(std::string(kUnsafeTomlProblem), static_cast<uint32_t>(line));
    try {
        return toml::parse(text, source_name);
    } catch (const toml::parse_error &error) {
        // Rethrown as TomlError so that callers handle one type for syntax and content problems
        // alike.
        throw TomlError(std::string(error.description()), error.source().begin.line);
    }
}

uint32_t line_of(const toml::node &node)
{
    return node.source().begin.line;
}

void fail_at(const toml::node &node, const std::string &problem)
{
    throw TomlError(problem, line_of(node));
}

void reject_unknown_keys(const toml::table &table, std::initializer_list<std::string_view> known,
                         std::string_view where)
{
    for (const auto &[key, value] : table) {
        // The error points at the line of the value, and the first unknown key ends the check.
        if (std::find(known.begin(), known.end(), key.str()) == known.end())
            fail_at(value, "unknown key \"" + std::string(key.str()) + "\" in " + std::string(where));
    }
}

// The returned reference points into table, which must outlive it.
const toml::node &required(const toml::table &table, std::string_view key, std::string_view where)
{
    const toml::node *node = table.get(key);
    // A missing key has no node of its own, so the error carries the line of its table.
    if (!node)
        fail_at(table, std::string(where) + " lacks the key \"" + std::string(key) + "\"");
    return *node;
}

bool read_bool(const toml::node &node, std::string_view key)
{
    const auto *value = node.as_boolean();
    if (!value)
        fail_at(node, "\"" + std::string(key) + "\" must be true or false");
    return value->get();
}

std::string read_string(const toml::node &node, std::string_view key)
{
    const auto *value = node.as_string();
    if (!value)
        fail_at(node, "\"" + std::string(key) + "\" must be a string");
    return value->get();
}

int64_t read_integer(const toml::node &node, std::string_view key, int64_t lowest, int64_t highest)
{
    const auto *value = node.as_integer();
    if (!value)
        fail_at(node, "\"" + std::string(key) + "\" must be an integer");
    const int64_t number = value->get();
    // Both bounds are inclusive: with 1 and 10, the values 1 and 10 pass while 0 and 11 fail.
    if (number < lowest || number > highest)
        fail_at(node, "\"" + std::string(key) + "\" is out of range (" + std::to_string(lowest) + " to " +
                          std::to_string(highest) + ")");
    return number;
}

const toml::array &read_table_array(const toml::node &node, std::string_view header)
{
    const auto *array = node.as_array();
    if (!array || !array->is_array_of_tables()) {
        // Keeps the part after the last dot, so "device.interface" gives "interface". Without a
        // dot rfind returns npos, and npos + 1 wraps to 0, which keeps the whole header.
        const std::string_view key = header.substr(header.rfind('.') + 1);
        fail_at(node, "\"" + std::string(key) + "\" must be an array of tables ([[" + std::string(header) + "]])");
    }
    return *array;
}
