// Device numbering as one client last saw it, the one place where a client's
// device index becomes a backend and that backend's own index. The backends
// form one list: every device of the first, then every device of the next.
// Indices count in the order of the client's last scan and stay with their
// devices until its next scan, even when a configuration reload (hot-plug)
// adds, removes or reorders devices in between: a vanished device answers
// TW_STATUS_UNKNOWN_DEVICE instead of its index silently reaching another
// device, and new devices appear at the next scan. Before its first scan a
// client sees the devices as they are now.
#pragma once

#include <cstdint>
#include <vector>

#include "devices/device_backend.h"

class DeviceNumbering {
public:
    // The backends are shared by every client and outlive the numbering.
    explicit DeviceNumbering(DeviceBackends backends) : backends_(std::move(backends)) {}

    // Scans every backend; the count found numbers the client's devices from now on.
    Ttw_status scan(uint16_t &count);
    // The backend that holds the client's `device`, and its index there;
    // TW_STATUS_UNKNOWN_DEVICE when the device is gone.
    Ttw_status locate(uint16_t device, DeviceBackend *&backend, uint16_t &index);
    // The same for a request that names one of the device's interfaces: its
    // interface indices hold only while the device's interfaces are the ones
    // the client's scan saw, TW_STATUS_UNKNOWN_INTERFACE otherwise.
    Ttw_status locate_interface(uint16_t device, DeviceBackend *&backend, uint16_t &index);

private:
    struct Place {
        DeviceBackend *backend = nullptr;
        uint16_t index = 0;
    };
    // Where `serial` is now, searching every backend.
    Ttw_status find_serial(uint64_t serial, Place &place);

    DeviceBackends backends_;
    bool scanned_ = false;
    std::vector<uint64_t> serials_;  // by the client's index
    std::vector<Place> last_found_;  // where each was last found: usually still there
    std::vector<uint64_t> listings_; // each device's interfaces as scanned
};
