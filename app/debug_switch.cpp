/*
 * Compares whole arguments, so "--debug=1" doesn't match; an empty list gives false.
 */
#include "debug_switch.h"

bool debug_switch_in(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("-d") || argument == QLatin1String("-D")
            || argument == QLatin1String("--debug"))
            return true;
    }
    return false;
}
