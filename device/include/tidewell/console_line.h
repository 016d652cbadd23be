// The program's console: every diagnostic line goes through console_write_line,
// which writes it to standard output at once (flushed) and hands it to the
// mirror, if one is installed (the window's console view).
#pragma once

#include <functional>

#include <QString>

using ConsoleMirror = std::function<void(const QString &line)>;

// Writes one line (a line break is added) to stdout, flushed, then mirrors it.
// A failed write to stdout is dropped; the mirror gets the line all the same.
void console_write_line(const QString &line);

// Installs the receiver of every later line; an empty function removes it.
void console_set_mirror(ConsoleMirror mirror);
