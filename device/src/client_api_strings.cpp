/*
 * Lets callers use QString with the library's text calls. The getters each pass a lambda to one
 * shared helper, which owns the fixed-size buffer, checks the status and decodes the bytes. The
 * setters go the other way: they convert to UTF-8 and pass a NUL-terminated pointer.
 */
#include "tidewell/client_api_strings.h"

#include <cstring>
#include <string>
#include <string_view>

#include "tidewell/client_api.h"
#include "tidewell/qstring_utf8.h"

namespace {

// Bytes up to the first NUL, or all of them when there is none; never past the end.
QString decode_buffer(const char (&buffer)[tw_string_buffer_size])
{
    const void *nul = std::memchr(buffer, '\0', sizeof buffer);
    // For the bytes 'a', 'b', NUL the pointer difference is 2, so the terminator is not part of
    // the text.
    const auto length = nul ? static_cast<size_t>(static_cast<const char *>(nul) - buffer) : sizeof buffer;
    return qstring_from_utf8(std::string_view(buffer, length));
}

template <typename Read>
Ttw_status read_text(QString &out, Read read)
{
    // Left uninitialised, so the buffer may be decoded only after the call has reported success;
    // on failure out keeps its old value.
    char buffer[tw_string_buffer_size];
    const Ttw_status status = read(buffer, tw_string_buffer_size);
    if (status != TW_STATUS_SUCCESS)
        return status;
    out = decode_buffer(buffer);
    return TW_STATUS_SUCCESS;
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
    // std::string keeps a NUL after its last byte: an empty name goes out as "".
    const std::string utf8 = utf8_of(name);
    return tw_set_device_name(device_id, utf8.c_str());
}

Ttw_status tw_set_interface_name_string(uint16_t device_id, uint16_t interface_id,
                                        const QString &name)
{
    // Held in a named variable because c_str() points into it and must stay valid during the call.
    const std::string utf8 = utf8_of(name);
    return tw_set_interface_name(device_id, interface_id, utf8.c_str());
}
