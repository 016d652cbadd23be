#include "tidewell/plca_arguments.h"

#include <charconv>

#include "tidewell/name_rules.h"

namespace {

struct Key {
    std::string_view name;
    std::optional<uint32_t> PlcaChange::*field;
};

constexpr Key kKeys[] = {
    {"node-id", &PlcaChange::node_id},         {"node-count", &PlcaChange::node_count},
    {"to-timer", &PlcaChange::to_timer},       {"burst-count", &PlcaChange::burst_count},
    {"burst-timer", &PlcaChange::burst_timer},
};

std::optional<uint32_t> whole_number(std::string_view text)
{
    uint32_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<PlcaChange> parse_plca_arguments(std::span<const std::string_view> words, std::string &error)
{
    if (words.empty() || (words.front() != "on" && words.front() != "off")) {
        error = "PLCA needs \"on\" or \"off\" first";
        return std::nullopt;
    }
    PlcaChange change;
    change.enabled = words.front() == "on";
    for (const std::string_view word : words.subspan(1)) {
        const size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const Key *key = nullptr;
        for (const Key &known : kKeys)
            if (equals != std::string_view::npos && known.name == name)
                key = &known;
        if (!key) {
            error = "unknown PLCA setting \"" + printable_name(word) +
                    "\" (node-id, node-count, to-timer, burst-count, burst-timer take =N)";
            return std::nullopt;
        }
        const auto value = whole_number(word.substr(equals + 1));
        if (!value) {
            error = std::string(name) + " needs a whole number, not \"" + printable_name(word.substr(equals + 1)) + "\"";
            return std::nullopt;
        }
        if (change.*key->field) {
            error = std::string(name) + " is given twice";
            return std::nullopt;
        }
        change.*key->field = *value;
    }
    return change;
}
