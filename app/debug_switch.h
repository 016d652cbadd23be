// The debug switch of the command line.
#pragma once

#include <QStringList>

// True when any argument is exactly "-d", "-D" or "--debug" (case-sensitive,
// whole argument, any position). `arguments` excludes the program's own path.
bool debug_switch_in(const QStringList &arguments);
