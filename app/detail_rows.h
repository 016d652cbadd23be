// The rows of the detail list, read afresh from the client library: a device's
// identity data or an interface's state. Free of widgets; the window shows them.
#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include <QByteArray>
#include <QString>

#include "tidewell/types.h"

struct DetailRow {
    QString item;  // column "Item"
    QString data;  // column "Data"
    bool operator==(const DetailRow &) const = default;
};

// A library read of the detail list failed; the message names the function and
// the status text. The window shows it as the one "Error" row.
class DetailReadError : public std::exception {
public:
    DetailReadError(const char *libraryFunction, Ttw_status status);
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Upper-case hexadecimal without prefix or leading zeros: 26 -> "1A", 0 -> "0".
QString detail_hex(uint64_t value);

// Identifies the device, then reads its EANs, serial number and firmware
// version. Rows: "Serial number", "Firmware version", "Firmware EAN",
// "Hardware EAN", "Device id". Throws DetailReadError at the first failed call,
// after writing its console line; the calls after it are not made.
std::vector<DetailRow> read_device_details(uint16_t device);

// Reads the interface's status record and configured mode word. Rows: "Type",
// and for the Ethernet types "Link state", "Link mode", "Configured mode(s)".
// Throws DetailReadError like read_device_details.
std::vector<DetailRow> read_interface_details(uint16_t device, uint16_t interface_);
