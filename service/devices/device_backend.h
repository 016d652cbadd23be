// The devices as the request handler sees them: one method per library
// operation, each answering a status. The simulated devices are one backend,
// the host's own interfaces another; each numbers its own devices from 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/state_change.h"
#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/types.h"

// How long a device or port identifies itself (blinks) when asked: a
// simulated one, which has nothing to blink, logs the same time.
inline constexpr uint32_t kIdentifySeconds = 3;

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;

    // The number of devices now; indices 0..count-1 are valid until the next scan.
    virtual Ttw_status scan_for_devices(uint16_t &count) = 0;
    virtual Ttw_status num_interfaces(uint16_t device, uint16_t &count) = 0;
    virtual Ttw_status device_name(uint16_t device, std::string &name) = 0;
    virtual Ttw_status interface_name(uint16_t device, uint16_t interface_, std::string &name) = 0;
    virtual Ttw_status firmware_version(uint16_t device, std::string &version) = 0;
    // A set checks the request and carries it out at once, so readers see it,
    // and describes it in `applied`; a refused set changes nothing. Making it
    // durable and answering the client is the write path's (group_commit).
    virtual Ttw_status set_device_name(uint16_t device, const std::string &name, AppliedChange &applied) = 0;
    virtual Ttw_status set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                                          AppliedChange &applied) = 0;
    virtual Ttw_status serial_number(uint16_t device, uint64_t &serial) = 0;
    virtual Ttw_status firmware_ean(uint16_t device, uint64_t &ean) = 0;
    virtual Ttw_status hardware_ean(uint16_t device, uint64_t &ean) = 0;
    virtual Ttw_status interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status) = 0;
    // The configured mode word; 0 for a non-Ethernet interface.
    virtual Ttw_status eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode) = 0;
    virtual Ttw_status set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode,
                                              AppliedChange &applied) = 0;
    // CAN settings in force and bus state; TW_STATUS_INVALID_INTERFACE for an
    // interface that is not CAN. A set puts in force what it was given, with
    // sample points of 0 replaced by the controller's choice.
    virtual Ttw_status can_settings(uint16_t device, uint16_t interface_, CanSettings &settings) = 0;
    virtual Ttw_status set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                                        AppliedChange &applied) = 0;
    virtual Ttw_status can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state) = 0;
    virtual Ttw_status identify_device(uint16_t device) = 0;
    virtual Ttw_status identify_interface(uint16_t device, uint16_t interface_) = 0;
    // Puts back a value served before (the undo of a change that could not be
    // made durable). A device or interface that is gone is skipped.
    virtual void restore(const StateChange &change) = 0;

    // A number that changes whenever the device's interfaces change (which
    // interface sits at which index): a client's interface indices hold only
    // while it is what the client's scan saw. 0 for devices whose interfaces
    // stay as configured.
    virtual Ttw_status interface_listing(uint16_t device, uint64_t &listing)
    {
        uint16_t count = 0;
        listing = 0;
        return num_interfaces(device, count);
    }
    // Called once `applied` is durable. A backend that reaches its devices
    // only then (the host's kernel, so that a crash never leaves a device
    // ahead of the state file) carries the change out now; a refusal is
    // answered to the client and the file is put back. The others did it in
    // the set call already.
    virtual Ttw_status complete(const AppliedChange &) { return TW_STATUS_SUCCESS; }
};

// The backends served, in the order of the one device list clients see.
using DeviceBackends = std::vector<DeviceBackend *>;
