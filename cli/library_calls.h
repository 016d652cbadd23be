// The command line's calls into the client library, from tw_client_init to
// tw_client_shutdown, one object per run. Every read returns plain values; every
// failed call throws CliError::from_status naming the library function.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "address.h"
#include "device_records.h"
#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/detail_model.h"
#include "tidewell/t1_readings.h"

struct ResolvedAddress {
    uint16_t device = 0;
    std::optional<uint16_t> interface_;
};

class LibraryCalls {
public:
    LibraryCalls();
    ~LibraryCalls();
    LibraryCalls(const LibraryCalls &) = delete;
    LibraryCalls &operator=(const LibraryCalls &) = delete;

    // From here on, the reads of a listing come from one snapshot of the bench
    // (one round trip) where the service has it; per item otherwise.
    void use_snapshot();

    // Scans once per session; later calls reuse that scan's count, so indices
    // stay those of one scan for the whole command.
    uint16_t device_count();
    // The next device_count() scans again (a long session that outlives changes).
    void forget_scan() { device_count_.reset(); }
    uint16_t interface_count(uint16_t device);

    std::string device_name(uint16_t device);
    std::string interface_name(uint16_t device, uint16_t interface_);
    uint64_t serial_number(uint16_t device);
    Ttw_interface_status interface_status(uint16_t device, uint16_t interface_);
    uint16_t configured_modes(uint16_t device, uint16_t interface_);
    CanSettings can_settings(uint16_t device, uint16_t interface_);
    CanBusState can_bus_state(uint16_t device, uint16_t interface_);
    // The settings, or nothing where the controller has none to give (a
    // virtual CAN refuses); any other failure throws.
    std::optional<CanSettings> can_settings_if_any(uint16_t device, uint16_t interface_);
    // Bus state and settings together; nothing from a service too old to tell
    // (protocol 1), any other failure throws.
    std::optional<CanSummary> can_summary(uint16_t device, uint16_t interface_);

    // SQI and link-down reason; nothing where the port or the service cannot
    // tell or refuses (a backend without them, a service of protocol 2 or
    // older, a kernel error): these rows come after the detail list's and
    // never stop it. An unreachable service still throws.
    std::optional<EthDiagnostics> eth_diagnostics_if_any(uint16_t device, uint16_t interface_);
    // The PLCA settings, status and segment check; nothing on a port without
    // PLCA, from a service too old to tell, or on a refusal, as above.
    std::optional<PlcaReading> plca_if_any(uint16_t device, uint16_t interface_);
    PlcaReading plca(uint16_t device, uint16_t interface_);
    CableTestReport cable_test_result(uint16_t device, uint16_t interface_);

    // Name, serial number and, when asked, the interfaces of every device.
    std::vector<DeviceSummary> listing(bool with_interfaces);
    // The detail model's reads, without making the device identify itself.
    DeviceDetails device_details(uint16_t device);
    InterfaceDetails interface_details(uint16_t device, uint16_t interface_);

    // Reads only what the address needs: an index costs one scan, a name or a
    // serial number reads every device's name and serial number.
    ResolvedAddress resolve(const Address &address);

    void identify_device(uint16_t device);
    void identify_interface(uint16_t device, uint16_t interface_);
    void restart_can(uint16_t device, uint16_t interface_);
    void set_device_name(uint16_t device, const std::string &name);
    void set_interface_name(uint16_t device, uint16_t interface_, const std::string &name);
    void set_modes(uint16_t device, uint16_t interface_, uint16_t word);
    void set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings);
    void start_cable_test(uint16_t device, uint16_t interface_);
    void set_plca(uint16_t device, uint16_t interface_, const PlcaSettings &settings);

    // The library calls made so far through the reads and writes above
    // (the detail reads, which make several, not counted).
    uint64_t calls_made() const { return calls_made_; }

private:
    // Counts the call, and throws CliError::from_status when it failed.
    void check(const char *library_function, Ttw_status status);

    std::optional<uint16_t> device_count_;
    uint64_t calls_made_ = 0;
};
