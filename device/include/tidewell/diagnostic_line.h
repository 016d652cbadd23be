// The line written to the console after a library call that failed: the
// library function's name, " -> ", and the status as an unsigned decimal.
#pragma once

#include <QString>

#include "tidewell/types.h"

// "tw_get_device_name -> 202"
QString diagnostic_line_text(const char *library_function, Ttw_status status);

// Writes the line through console_write_line; status 0 writes nothing.
void write_diagnostic_line(const char *library_function, Ttw_status status);
