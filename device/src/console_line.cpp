#include "tidewell/console_line.h"

#include <cstdio>

namespace {
ConsoleMirror &mirror_slot()
{
    static ConsoleMirror mirror;
    return mirror;
}
} // namespace

void console_write_line(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // A line that standard output refuses (a closed pipe, a full disk) is
    // dropped there; the next line tries again, and the mirror gets every one.
    if (std::fflush(stdout) != 0)
        std::clearerr(stdout);
    if (mirror_slot())
        mirror_slot()(line);
}

void console_set_mirror(ConsoleMirror mirror)
{
    mirror_slot() = std::move(mirror);
}
