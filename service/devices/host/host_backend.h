// The host's own Ethernet and CAN interfaces as devices (see host_inventory.h
// for how they are grouped and numbered). Everything is read from the kernel
// when asked. Device names and configured mode words are remembered by serial
// number (the state file, through the write path); interface names are the
// kernel's interface aliases (recorded in the state file too). Link
// notifications mark the set stale: it is read again before the next call.
#pragma once

#include <set>

#include "devices/device_backend.h"
#include "devices/host/host_inventory.h"
#include "devices/host/host_kernel.h"
#include "devices/host/port_identifier.h"
#include "state/persisted_state.h"

class HostBackend : public DeviceBackend {
public:
    // `remembered`: what the state file holds; `taken`: serial numbers of
    // other devices served beside these.
    HostBackend(HostSelection selection, PersistedState remembered, std::set<uint64_t> taken);

    // Opens the kernel's sockets and reads the interfaces; false, with
    // `error` set, when the kernel cannot be reached.
    bool start(std::string &error);
    // Whether writes reach the kernel (CAP_NET_ADMIN); decided at start.
    bool can_write() const { return can_write_; }
    size_t device_count() const { return devices_.size(); }

    Ttw_status scan_for_devices(uint16_t &count) override;
    Ttw_status num_interfaces(uint16_t device, uint16_t &count) override;
    Ttw_status device_name(uint16_t device, std::string &name) override;
    Ttw_status interface_name(uint16_t device, uint16_t interface_, std::string &name) override;
    Ttw_status firmware_version(uint16_t device, std::string &version) override;
    Ttw_status set_device_name(uint16_t device, const std::string &name, AppliedChange &applied) override;
    Ttw_status set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                                  AppliedChange &applied) override;
    Ttw_status serial_number(uint16_t device, uint64_t &serial) override;
    Ttw_status firmware_ean(uint16_t device, uint64_t &ean) override;
    Ttw_status hardware_ean(uint16_t device, uint64_t &ean) override;
    Ttw_status interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status) override;
    Ttw_status eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode) override;
    Ttw_status set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode,
                                      AppliedChange &applied) override;
    Ttw_status can_settings(uint16_t device, uint16_t interface_, CanSettings &settings) override;
    Ttw_status set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                                AppliedChange &applied) override;
    Ttw_status can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state) override;
    Ttw_status identify_device(uint16_t device) override;
    Ttw_status identify_interface(uint16_t device, uint16_t interface_) override;
    // A change that could not be made durable: the name, alias or link modes go back.
    void restore(const StateChange &change) override;

private:
    // Reads the interfaces again when the kernel announced a change.
    void refresh_if_changed();
    void read_interfaces();
    Ttw_status find(uint16_t device, HostDevice *&found);
    Ttw_status find(uint16_t device, uint16_t interface_, HostInterface *&found);
    // The refusal of a write without CAP_NET_ADMIN, logged; 0 when permitted.
    Ttw_status write_permitted(const std::string &what) const;
    // Writes the link modes of `word`; 0 or the refusal, the kernel as before
    // then (`served_word`: the configured word served before, see request_restoring).
    Ttw_status write_link_modes(const HostInterface &port, uint16_t word, uint16_t served_word,
                                const std::string &what);
    // The word the state file holds for the interface (or is writing); 0 when none.
    uint16_t remembered_word(uint64_t serial, uint16_t interface_) const;
    // The configured word the interface reports now (stored, else read from the kernel settings).
    uint16_t current_word(uint64_t serial, uint16_t interface_, const HostInterface &port, const LinkModesInfo &now) const;
    std::string label(uint16_t device, uint16_t interface_) const;
    // A CAN interface and its link as the kernel reports it now.
    Ttw_status read_can(uint16_t device, uint16_t interface_, HostInterface *&found, HostLink &now);
    // Writes CAN timing: down, write, up again when it was up; the status of the write.
    Ttw_status write_can_settings(const HostInterface &port, const CanSettings &settings, bool was_up,
                                  const std::string &what);

    HostSelection selection_;
    PersistedState remembered_;  // names and words as served (durable or on their way)
    std::set<uint64_t> taken_;
    HostKernel kernel_;
    std::vector<HostDevice> devices_;
    bool can_write_ = false;
    PortIdentifier identifier_;
};
