// The status line a dialog shows for a failed library call: "Reading the
// settings failed: TW_STATUS_... (13): the reason", the reason where the
// service gave one.
#pragma once

#include <QString>

#include "tidewell/outcome.h"

QString call_failure(const char *what, const Outcome &outcome);
