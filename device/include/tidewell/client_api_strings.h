// The five string calls: the only way the window and the command line read or
// write a name or the firmware version. They adapt the library's NUL-terminated
// UTF-8 to QString and back, return the library's status unchanged, and write
// nothing to the console; the caller writes the diagnostic line.
#pragma once

#include <QString>

#include "tidewell/types.h"

// Size of the buffer every read passes to the library; fixed.
inline constexpr uint64_t tw_string_buffer_size = 256;

// The bytes up to the first NUL are decoded as they are (utf8.h): a leading
// EF BB BF stays U+FEFF, and each ill-formed sequence, one cut off at the end of
// the buffer included, becomes one U+FFFD. On failure the caller's text is
// left exactly as it was.
Ttw_status tw_get_device_name_string(uint16_t device_id, QString &name);
Ttw_status tw_get_interface_name_string(uint16_t device_id, uint16_t interface_id, QString &name);
Ttw_status tw_get_firmware_version_string(uint16_t device_id, QString &fwstring);

// The text goes out as UTF-8 plus one NUL; an unpaired surrogate becomes U+FFFD.
Ttw_status tw_set_device_name_string(uint16_t device_id, const QString &name);
Ttw_status tw_set_interface_name_string(uint16_t device_id, uint16_t interface_id,
                                        const QString &name);
