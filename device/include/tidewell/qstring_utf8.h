// QString to and from UTF-8 bytes through the one UTF-8 codec (utf8.h). Qt's
// own conversions differ at the edges: decoding drops a leading U+FEFF as a
// byte-order mark, encoding writes '?' for an unpaired surrogate.
#pragma once

#include <string>
#include <string_view>

#include <QString>

QString qstring_from_utf8(std::string_view bytes);
std::string utf8_of(const QString &text);
