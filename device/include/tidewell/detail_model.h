// The detail model: a device's identity data or an interface's state, read
// from the client library as typed values, and the rows built from them. The
// window's detail list, `pellionctl show` and its JSON all show these; the
// CAN rows' words are the CAN settings dialog's too.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/types.h"

struct DeviceDetails {
    uint16_t index = 0;
    uint64_t serial = 0;
    QString firmware_version;
    uint64_t firmware_ean = 0;
    uint64_t hardware_ean = 0;
};

// link_state and link_mode mean something only for the Ethernet types.
struct InterfaceDetails {
    uint16_t device = 0;
    uint16_t index = 0;
    Ttw_interface_type type = 0;
    Ttw_eth_link_state link_state = 0;
    uint16_t link_mode = 0;         // the mode the link runs in
    uint16_t configured_modes = 0;  // the configured mode word
};

// A library call of a read failed. The message names the function and the
// status text, as the window's "Error" row shows it.
class DetailReadError : public std::exception {
public:
    DetailReadError(const char *libraryFunction, Ttw_status status);
    const char *libraryFunction() const { return function_; }
    Ttw_status status() const { return status_; }
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    const char *function_;
    Ttw_status status_;
    QString message_;
    QByteArray utf8_;
};

// Showing a device's details in the window makes it identify itself first;
// the command line reads without that.
enum class IdentifyFirst : bool { No = false, Yes = true };

// Reads (after tw_identify_device when asked) the firmware EAN, the hardware
// EAN, the serial number and the firmware version, in that order. Throws
// DetailReadError at the first failed call; the calls after it are not made.
DeviceDetails read_device_details(uint16_t device, IdentifyFirst identify);

// Reads the interface's status record, then its configured mode word: for
// every type, so its failure fails the read even where no row uses it. Throws
// DetailReadError like read_device_details.
InterfaceDetails read_interface_details(uint16_t device, uint16_t interface_);

struct DetailRow {
    QString item;  // column "Item"
    QString data;  // column "Data"
    bool operator==(const DetailRow &) const = default;
};

// Upper-case hexadecimal without prefix or leading zeros: 26 -> "1A", 0 -> "0".
QString detail_hex(uint64_t value);

// The running mode's text, or "(link down)" unless the link is up.
QString link_mode_text(Ttw_eth_link_state link_state, uint16_t link_mode);

// "Serial number" (unsigned decimal), "Firmware version", "Firmware EAN" and
// "Hardware EAN" (detail_hex), "Device id" (the index, detail_hex).
std::vector<DetailRow> device_detail_rows(const DeviceDetails &device);

// "Configured mode(s)": the configured mode word's text.
DetailRow configured_modes_row(uint16_t configured_modes);

// "Type"; for the Ethernet types also "Link state", "Link mode"
// (link_mode_text) and "Configured mode(s)" (configured_modes_row).
std::vector<DetailRow> interface_detail_rows(const InterfaceDetails &interface_);

// The CAN words: a data bit rate or data sample point, "(none)" without a
// data phase; the restart delay ("100 ms", "never"); the error counters
// ("tx 130, rx 2").
QString can_data_bitrate_text(const CanSettings &settings);
QString can_data_sample_point_text(const CanSettings &settings);
QString can_restart_text(uint32_t restart_ms);
QString can_error_counters_text(const CanBusState &bus);

// "Bit rate", "Sample point", "Data bit rate" (CAN FD and CAN XL only: the rate
// and its sample point), "Restart after bus-off": settings put in force.
std::vector<DetailRow> can_setting_rows(Ttw_interface_type type, const CanSettings &settings);

// "Bit rate", "Sample point", "Data bit rate" (as above), "Bus state", "Error
// counters". Without settings (a controller without bit timing, as a virtual
// CAN) the bit rate reads "(no bit timing)" alone.
std::vector<DetailRow> can_detail_rows(Ttw_interface_type type, const std::optional<CanSettings> &settings,
                                       const CanBusState &bus);
