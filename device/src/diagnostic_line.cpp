/*
 * Writes one console line for a library call that failed, such as "tw_identify_device -> 5" for
 * status 5, and nothing after a success.
 */
#include "tidewell/diagnostic_line.h"

#include "tidewell/console_line.h"

QString diagnostic_line_text(const char *library_function, Ttw_status status)
{
    return QStringLiteral("%1 -> %2").arg(QLatin1String(library_function)).arg(unsigned(status));
}

void write_diagnostic_line(const char *library_function, Ttw_status status)
{
    if (status != TW_STATUS_SUCCESS)
        console_write_line(diagnostic_line_text(library_function, status));
}
