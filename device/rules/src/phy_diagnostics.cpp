#include "tidewell/phy_diagnostics.h"

#include <array>
#include <span>

namespace {

// Each state's word and its substates' words, by the kernel's numbers
// (include/uapi/linux/ethtool.h: enum ethtool_link_ext_state and the
// ethtool_link_ext_substate_* enums, whose values start at 1).
struct StateWords {
    const char *word;
    std::span<const char *const> substates;
};

constexpr const char *kAutonegSubstates[] = {
    "no-partner-detected", "ack-not-received", "next-page-exchange-failed", "no-partner-detected-force-mode",
    "fec-mismatch-during-override", "no-hcd"};
constexpr const char *kLinkTrainingSubstates[] = {
    "kr-frame-lock-not-acquired", "kr-link-inhibit-timeout", "kr-link-partner-did-not-set-receiver-ready",
    "remote-fault"};
constexpr const char *kLogicalMismatchSubstates[] = {
    "pcs-did-not-acquire-block-lock", "pcs-did-not-acquire-am-lock", "pcs-did-not-get-align-status",
    "fc-fec-is-not-locked", "rs-fec-is-not-locked"};
constexpr const char *kSignalIntegritySubstates[] = {
    "large-number-of-physical-errors", "unsupported-rate", "serdes-reference-clock-lost", "serdes-alos"};
constexpr const char *kCableIssueSubstates[] = {"unsupported-cable", "cable-test-failure"};
constexpr const char *kModuleSubstates[] = {"cmis-not-ready"};

const StateWords kStates[] = {
    {"autoneg", kAutonegSubstates},
    {"link-training-failure", kLinkTrainingSubstates},
    {"link-logical-mismatch", kLogicalMismatchSubstates},
    {"bad-signal-integrity", kSignalIntegritySubstates},
    {"no-cable", {}},
    {"cable-issue", kCableIssueSubstates},
    {"eeprom-issue", {}},
    {"calibration-failure", {}},
    {"power-budget-exceeded", {}},
    {"overheat", {}},
    {"module", kModuleSubstates},
};

constexpr std::array<std::pair<CableTestResult, std::string_view>, 6> kResultWords = {{
    {CableTestResult::ok, "ok"},
    {CableTestResult::open, "open"},
    {CableTestResult::short_in_pair, "short"},
    {CableTestResult::cross_short, "cross-short"},
    {CableTestResult::impedance_mismatch, "impedance-mismatch"},
    {CableTestResult::unknown, "unknown"},
}};

std::string unknown_word(unsigned number)
{
    return "unknown-" + std::to_string(number);
}

}  // namespace

std::optional<SignalQuality> signal_quality(bool link_up, std::optional<uint32_t> value, std::optional<uint32_t> max)
{
    if (!link_up || !value || !max || *max == 0 || *value > *max)
        return std::nullopt;
    return SignalQuality{*value, *max};
}

std::string signal_quality_text(const SignalQuality &quality)
{
    return std::to_string(quality.value) + "/" + std::to_string(quality.max);
}

std::optional<LinkDownReason> link_down_reason(bool link_up, std::optional<uint8_t> state,
                                               std::optional<uint8_t> substate)
{
    if (link_up || !state)
        return std::nullopt;
    return LinkDownReason{*state, substate.value_or(0)};
}

std::string link_down_reason_word(uint8_t state)
{
    return state < std::size(kStates) ? kStates[state].word : unknown_word(state);
}

std::optional<std::string> link_down_detail_word(const LinkDownReason &reason)
{
    if (reason.substate == 0)
        return std::nullopt;
    if (reason.state < std::size(kStates) && reason.substate <= kStates[reason.state].substates.size())
        return kStates[reason.state].substates[reason.substate - 1u];
    return unknown_word(reason.substate);
}

std::optional<uint8_t> link_down_state_of_word(std::string_view word)
{
    for (size_t state = 0; state < std::size(kStates); ++state)
        if (word == kStates[state].word)
            return static_cast<uint8_t>(state);
    return std::nullopt;
}

std::string_view cable_test_result_word(CableTestResult result)
{
    for (const auto &[named, word] : kResultWords)
        if (named == result)
            return word;
    return "unknown";
}

std::optional<CableTestResult> cable_test_result_of_word(std::string_view word)
{
    for (const auto &[result, named] : kResultWords)
        if (named == word)
            return result;
    return std::nullopt;
}

std::string cable_pair_name(uint8_t pair)
{
    if (pair < 4)
        return std::string(1, static_cast<char>('A' + pair));
    return "pair-" + std::to_string(pair);
}

std::string fault_length_text(uint32_t centimetres)
{
    std::string text = std::to_string(centimetres / 100);
    if (const uint32_t rest = centimetres % 100) {
        text += rest < 10 ? ".0" : ".";
        text += std::to_string(rest % 10 == 0 ? rest / 10 : rest);
    }
    return text + " m";
}
