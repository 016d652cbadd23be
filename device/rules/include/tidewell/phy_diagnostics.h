// What a T1 PHY tells about its link beyond up and down: the signal quality
// index, why the link is down, and the cable test's result per pair; as
// records, with the words the command line, the window and the service log
// show for them. Pure: the host backend fills the records from the kernel's
// replies, the simulated devices from their configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ---- Signal quality index (SQI) ----

// A reading, value 0 (worst) to max; 100/1000BASE-T1 PHYs have max 7.
struct SignalQuality {
    uint32_t value = 0;
    uint32_t max = 0;
    bool operator==(const SignalQuality &) const = default;
};

// The reading a port shows, from what its PHY reported: absent (not 0) while
// the link is down, when the PHY reports no value or no maximum, a maximum of
// 0, or a value above the maximum (older kernels send an error number there).
std::optional<SignalQuality> signal_quality(bool link_up, std::optional<uint32_t> value, std::optional<uint32_t> max);

// "6/7".
std::string signal_quality_text(const SignalQuality &quality);

// ---- Why a link is down ----

// The kernel's extended link state (enum ethtool_link_ext_state) and its
// substate (the enum of that state, 0 for none), by the kernel's numbers.
struct LinkDownReason {
    uint8_t state = 0;
    uint8_t substate = 0;
    bool operator==(const LinkDownReason &) const = default;
};

// The reason a port shows: absent while the link is up or when the driver
// gave no extended state.
std::optional<LinkDownReason> link_down_reason(bool link_up, std::optional<uint8_t> state,
                                               std::optional<uint8_t> substate);

// ethtool's names in lower case with hyphens: "autoneg", "no-cable",
// "link-training-failure", "bad-signal-integrity", "power-budget-exceeded",
// ...; a state without a name reads "unknown-N" with its number.
std::string link_down_reason_word(uint8_t state);
// The substate's word within its state ("no-partner-detected",
// "unsupported-cable", ...), "unknown-N" for a number without a name, none
// for 0 (no detail).
std::optional<std::string> link_down_detail_word(const LinkDownReason &reason);
// The state a word names, as link_down_reason_word writes it; none for any other text.
std::optional<uint8_t> link_down_state_of_word(std::string_view word);

// ---- Cable test ----

// The result of one pair. The numbers are ours, not the kernel's codes (the
// host backend maps those), so a protocol can carry them unchanged: never
// renumber them.
enum class CableTestResult : uint8_t {
    unknown = 0,        // the PHY could not tell (noise, out of its range, or no code)
    ok = 1,
    open = 2,
    short_in_pair = 3,  // the pair's two wires touch
    cross_short = 4,    // a wire touches another pair
    impedance_mismatch = 5,
};

// "ok", "open", "short", "cross-short", "impedance-mismatch", "unknown".
std::string_view cable_test_result_word(CableTestResult result);
// The result a word names; none for any other text.
std::optional<CableTestResult> cable_test_result_of_word(std::string_view word);

// One pair's outcome; the fault's distance from the PHY where it measures one.
struct CablePairResult {
    uint8_t pair = 0;  // 0 is pair A, up to 3 (D)
    CableTestResult result = CableTestResult::unknown;
    std::optional<uint32_t> fault_length_cm;
    bool operator==(const CablePairResult &) const = default;
};

// "A" to "D"; "pair-N" for a number past D.
std::string cable_pair_name(uint8_t pair);

// A distance in centimetres as metres, as people read it: "12.34 m", "3 m", "0.5 m".
std::string fault_length_text(uint32_t centimetres);
