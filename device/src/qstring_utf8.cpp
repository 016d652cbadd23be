#include "tidewell/qstring_utf8.h"

#include "tidewell/utf8.h"

QString qstring_from_utf8(std::string_view bytes)
{
    const std::u16string text = utf8_to_utf16(bytes);
    // Copied unit by unit: QString::fromUtf16 would take a leading U+FEFF for a byte-order mark.
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string utf8_of(const QString &text)
{
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                             static_cast<size_t>(text.size())));
}
