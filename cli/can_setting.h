// The command line's CAN setting for set-can:
//   bitrate=N [sample-point=F] [dbitrate=N] [dsample-point=F] [restart-ms=N]
// Rates and sample points read as tidewell/can_texts.h reads them (500000,
// 500k, 2M; 0.875 or 87.5%). A sample point left out asks for the controller's
// default, a data rate left out for no data phase; a restart delay left out
// keeps the one in force. Whether the controller can run it is the service's
// to judge.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tidewell/can_settings.h"

struct CanSettingRequest {
    CanSettings settings;
    bool restart_given = false;  // restart-ms= was there
};

// Throws a usage CliError naming the word that is wrong.
CanSettingRequest parse_can_setting(const std::vector<std::string> &words);
