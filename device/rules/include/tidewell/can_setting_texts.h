// A CAN interface's settings as named texts, one per row of `show`: "Bit
// rate", "Sample point", "Data bit rate" (CAN FD and CAN XL only) and "Restart
// after bus-off". The command line's show and set-can print them, and watch
// compares two of them to print what changed
// ("Bit rate: 500 kbit/s -> 250 kbit/s").
#pragma once

#include <string>
#include <vector>

#include "tidewell/can_settings.h"
#include "tidewell/types.h"

struct CanSettingText {
    std::string field;
    std::string text;
    bool operator==(const CanSettingText &) const = default;
};

// Without "Restart after bus-off": the bit timing alone.
std::vector<CanSettingText> can_timing_texts(Ttw_interface_type type, const CanSettings &settings);

// The bit timing and "Restart after bus-off" ("100 ms", or "never").
std::vector<CanSettingText> can_setting_texts(Ttw_interface_type type, const CanSettings &settings);

struct CanSettingChange {
    std::string field;
    std::string before;
    std::string after;
    bool operator==(const CanSettingChange &) const = default;
};

// The settings texts that differ from `before` to `after`, in row order: what
// watch prints for a CAN settings change.
std::vector<CanSettingChange> can_setting_changes(Ttw_interface_type type, const CanSettings &before,
                                                  const CanSettings &after);
