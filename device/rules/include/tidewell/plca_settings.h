// The one rule for a 10BASE-T1S port's PLCA settings (physical layer
// collision avoidance): the record every piece but the C boundary holds, the
// values a port may be given and why one is refused, and how a partial change
// ("keys left out keep their value") lands on the settings in force. Written
// once for the service's refusals, the checks of its configuration and state
// file, and the command line's merge of its keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tidewell/types.h"

// Node id 0 leads the segment (sends the beacon); 255 means "no node id yet".
inline constexpr uint32_t kPlcaCoordinatorNodeId = 0;
inline constexpr uint32_t kPlcaUnconfiguredNodeId = 255;
// Every other value is an 8-bit register: node count 1 to 255, the timers and
// the burst count 0 to 255 (the kernel's ranges for PLCA_SET_CFG too).
inline constexpr uint32_t kPlcaMaxValue = 255;

// Wider than the registers on purpose: a value from outside that does not fit
// still reaches the rule and is refused with its reason, rather than cut.
struct PlcaSettings {
    bool enabled = false;
    uint32_t node_id = kPlcaUnconfiguredNodeId;
    uint32_t node_count = 8;   // how many transmit opportunities the coordinator cycles through
    uint32_t to_timer = 32;    // transmit-opportunity timer, bit times
    uint32_t burst_count = 0;  // extra frames a node may send in one opportunity
    uint32_t burst_timer = 128;  // bit times to wait for the next frame of a burst
    bool operator==(const PlcaSettings &) const = default;
};

// Some of the settings, as a set request names them; what is left out keeps its value.
struct PlcaChange {
    std::optional<bool> enabled;
    std::optional<uint32_t> node_id;
    std::optional<uint32_t> node_count;
    std::optional<uint32_t> to_timer;
    std::optional<uint32_t> burst_count;
    std::optional<uint32_t> burst_timer;
    bool operator==(const PlcaChange &) const = default;
};

// The outcome of the rule: success with an empty reason, or the refusal's
// status and its reason in a few words for people.
struct PlcaVerdict {
    Ttw_status status = TW_STATUS_SUCCESS;
    std::string reason;
    bool accepted() const { return status == TW_STATUS_SUCCESS; }
    bool operator==(const PlcaVerdict &) const = default;
};

// Whether a port may be given `settings`: TW_STATUS_INVALID_ARGUMENT for a
// value outside its range (the first one, in the record's order), e.g.
// "node count must be 1 to 255, not 0"; TW_STATUS_INVALID_COMBINATION for
// PLCA on without a node id (255).
PlcaVerdict check_plca_settings(const PlcaSettings &settings);

// `current` with every value `change` names replaced.
PlcaSettings apply_plca_change(const PlcaSettings &current, const PlcaChange &change);

// Every value of `settings`, as a change: what puts them back on a port.
PlcaChange plca_change_of(const PlcaSettings &settings);

// Whether the port takes part in PLCA: on and with a node id. A port with
// node id 255 stays out of the cycle even when PLCA is on, as the standard has it.
bool plca_running(const PlcaSettings &settings);

// Why a port has no PLCA at all, and the reason given for a refusal then.
enum class PlcaAbsence {
    not_t1s,          // "PLCA is a 10BASE-T1S setting"
    kernel_too_old,   // "PLCA needs kernel 6.3 or later"
    phy_without_plca, // "this PHY has no PLCA"
};
std::string plca_absence_reason(PlcaAbsence absence);
