#include "tidewell/client_api_strings.h"

#include <cstring>

#include "tidewell/client_api.h"

namespace {

// Bytes up to the first NUL, or all of them when there is none; never past the end.
QString decode_buffer(const char (&buffer)[tw_string_buffer_size])
{
    const void *nul = std::memchr(buffer, '\0', sizeof buffer);
    const auto length = nul ? static_cast<const char *>(nul) - buffer
                            : static_cast<qsizetype>(sizeof buffer);
    // Malformed or cut-off sequences become U+FFFD.
    return QString::fromUtf8(buffer, length);
}

template <typename Read>
Ttw_status read_text(QString &out, Read read)
{
    char buffer[tw_string_buffer_size];
    const Ttw_status status = read(buffer, tw_string_buffer_size);
    if (status != TW_STATUS_SUCCESS)
        return status;
    out = decode_buffer(buffer);
    return TW_STATUS_SUCCESS;
}

void append_utf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16 to UTF-8 that never fails: an unpaired surrogate becomes U+FFFD
// (QString::toUtf8 would write '?'). The QByteArray always ends in one NUL,
// so an empty text goes out as a pointer to a single NUL byte.
QByteArray encode_text(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            append_utf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            append_utf8(out, 0xFFFD);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

} // namespace

Ttw_status tw_get_device_name_string(uint16_t device_id, QString &name)
{
    return read_text(name, [&](char *buffer, uint64_t size) {
        return tw_get_device_name(device_id, buffer, size);
    });
}

Ttw_status tw_get_interface_name_string(uint16_t device_id, uint16_t interface_id, QString &name)
{
    return read_text(name, [&](char *buffer, uint64_t size) {
        return tw_get_interface_name(device_id, interface_id, buffer, size);
    });
}

Ttw_status tw_get_firmware_version_string(uint16_t device_id, QString &fwstring)
{
    return read_text(fwstring, [&](char *buffer, uint64_t size) {
        return tw_get_firmware_version(device_id, buffer, size);
    });
}

Ttw_status tw_set_device_name_string(uint16_t device_id, const QString &name)
{
    const QByteArray utf8 = encode_text(name);
    return tw_set_device_name(device_id, utf8.constData());
}

Ttw_status tw_set_interface_name_string(uint16_t device_id, uint16_t interface_id,
                                        const QString &name)
{
    const QByteArray utf8 = encode_text(name);
    return tw_set_interface_name(device_id, interface_id, utf8.constData());
}
