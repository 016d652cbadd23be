// Fuzz target: the TOML text guard against the parser itself.
//
// The guard must let non-ASCII bytes through only where toml++ reads them as
// part of a string value or comment. The parser is the reference, but it may
// only see non-ASCII text the guard let through, so it reads a stand-in: the
// input with every non-ASCII byte replaced by '@', a character TOML allows in
// strings and comments and nowhere else. On that all-ASCII text the parser
// shows where the stand-ins sit:
//   - guard accepts, parser stops at a stand-in and names it: the guard let
//     a non-ASCII byte through outside a string;
//   - parser accepts, guard refused bare text: the guard lost track of a
//     string the parser read;
//   - both accept: the stand-ins in the parsed string values are exactly the
//     bytes the guard counted inside string values.
// Inputs the guard accepts are then parsed as they are, so the sanitizers see
// any undefined behaviour the guard let through.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "base/toml_text_guard.h"

namespace {

constexpr char kStandIn = '@';

size_t stand_ins_in(std::string_view text)
{
    size_t count = 0;
    for (char c : text)
        count += c == kStandIn;
    return count;
}

struct StandIns {
    size_t in_values = 0;
    size_t in_keys = 0;
};

void count_stand_ins(const toml::node &node, StandIns &found)
{
    if (const auto *text = node.as_string()) {
        found.in_values += stand_ins_in(text->get());
    } else if (const auto *array = node.as_array()) {
        for (const toml::node &element : *array)
            count_stand_ins(element, found);
    } else if (const auto *table = node.as_table()) {
        for (const auto &[key, value] : *table) {
            found.in_keys += stand_ins_in(key.str());
            count_stand_ins(value, found);
        }
    }
}

// The byte at a 1-based line and column of all-ASCII text (one byte per column).
size_t offset_of(std::string_view text, uint32_t line, uint32_t column)
{
    size_t offset = 0;
    for (uint32_t l = 1; l < line; ++l) {
        offset = text.find('\n', offset);
        if (offset == std::string_view::npos)
            return std::string_view::npos;
        ++offset;
    }
    return offset + column - 1;
}

[[noreturn]] void disagree(const char *what)
{
    std::fprintf(stderr, "guard and parser disagree: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const TomlTextScan scan = scan_toml_text(text);

    std::string stand_in(text);
    for (char &c : stand_in) {
        if (static_cast<unsigned char>(c) >= 0x80)
            c = kStandIn;
    }
    // Stand-ins only count where the input had none of its own and no escape
    // (\u0040) could make one.
    const bool countable = stand_ins_in(text) == 0 && text.find("0040") == std::string_view::npos;

    try {
        const toml::table root = toml::parse(stand_in);
        if (scan.unsafe_line != 0) {
            StandIns found;
            count_stand_ins(root, found);
            if (scan.place == UnsafeTomlPlace::outside_strings)
                disagree("the guard refused bare text in a document the parser reads");
            if (scan.place == UnsafeTomlPlace::key && countable && found.in_keys == 0)
                disagree("the guard refused a key the parser reads without the byte in it");
        } else if (countable) {
            StandIns found;
            count_stand_ins(root, found);
            if (found.in_keys != 0 || found.in_values != scan.in_string_values)
                disagree("the string values hold other bytes than the guard counted");
        }
    } catch (const toml::parse_error &error) {
        if (scan.unsafe_line == 0) {
            const size_t at = offset_of(stand_in, error.source().begin.line, error.source().begin.column);
            const bool at_stand_in = at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80;
            // Inside a string the parser also stops after an escape, at
            // whatever byte follows; only a complaint about the stand-in
            // itself, outside an escape, means it was read as bare text.
            const std::string_view problem = error.description();
            const bool names_stand_in = problem.find("'@'") != std::string_view::npos;
            const bool in_escape = problem.find("escape sequence") != std::string_view::npos ||
                                   problem.find("hex digit") != std::string_view::npos;
            if (at_stand_in && names_stand_in && !in_escape)
                disagree("the guard let a non-ASCII byte through where the parser reads no string");
        }
    }

    if (scan.unsafe_line == 0) {
        try {
            (void)toml::parse(text);
        } catch (const toml::parse_error &) {
        }
    }
    return 0;
}
