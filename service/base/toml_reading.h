// The one way the service reads TOML: the configuration file (with its
// [faults] table) and the state file. The text passes the guard in
// toml_text_guard.h before toml++ sees it; every problem, in the syntax or in
// the content, is a TomlError carrying the line it sits on, so each reader
// turns it into one message naming the file, the line and the problem.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <toml++/toml.h>

class TomlError : public std::runtime_error {
public:
    TomlError(const std::string &problem, uint32_t line) : std::runtime_error(problem), line_(line) {}
    uint32_t line() const { return line_; }

private:
    uint32_t line_;  // 1-based
};

// Parses TOML text; source_name labels the parser's positions only.
toml::table parse_toml(std::string_view text, std::string_view source_name);

// Helpers for reading parsed tables. `key` is the key as written in the file;
// `where` names the table in messages ("a device", "the [faults] table").
uint32_t line_of(const toml::node &node);
[[noreturn]] void fail_at(const toml::node &node, const std::string &problem);
void reject_unknown_keys(const toml::table &table, std::initializer_list<std::string_view> known,
                         std::string_view where);
const toml::node &required(const toml::table &table, std::string_view key, std::string_view where);
// The node's value as a boolean, or fail_at(node, "\"KEY\" must be true or false").
bool read_bool(const toml::node &node, std::string_view key);
std::string read_string(const toml::node &node, std::string_view key);
int64_t read_integer(const toml::node &node, std::string_view key, int64_t lowest, int64_t highest);
// The array of tables `[[header]]`; header is the full dotted name, e.g. "device.interface".
const toml::array &read_table_array(const toml::node &node, std::string_view header);
