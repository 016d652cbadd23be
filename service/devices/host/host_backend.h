// The host's own Ethernet and CAN interfaces as devices (see host_inventory.h
// for how they are grouped and numbered). Everything is read from the kernel
// when asked. Device names and configured mode words are remembered by serial
// number (the state file, through the write path); interface names are the
// kernel's interface aliases (recorded in the state file too).
//
// Identity, not index: a write reaches an interface only once the interface,
// read again from the kernel at that moment, is still the one listed (same
// index and name, still matching the configuration, still at its place);
// otherwise it is refused as unknown and nothing is touched.
//
// Writes reach the kernel only once the state file holds them (complete()):
// a crash can leave the file ahead of the kernel, never the kernel ahead of
// the file, and a failed file write has nothing in the kernel to undo.
//
// Link notifications count only when they concern a served interface, or one
// that the configuration lists: the interfaces are then read again, once for
// however many came, before the next call.
#pragma once

#include <map>
#include <set>

#include "devices/device_backend.h"
#include "devices/host/host_inventory.h"
#include "devices/host/host_kernel.h"
#include "devices/host/port_identifier.h"
#include "devices/host/startup_reconciliation.h"
#include "state/persisted_state.h"

class HostBackend : public DeviceBackend {
public:
    // `remembered`: what the state file holds; `taken`: serial numbers of
    // other devices served beside these.
    HostBackend(HostSelection selection, PersistedState remembered, std::set<uint64_t> taken);

    // Opens the kernel's sockets and reads the interfaces; false, with
    // `error` set, when the kernel cannot be reached.
    bool start(std::string &error);
    size_t device_count() const { return devices_.size(); }
    // What start() took out of the state file (startup_reconciliation.h): the
    // caller writes the file without it.
    const std::vector<DroppedSetting> &dropped_at_start() const { return dropped_at_start_; }
    const HostSelection &selection() const { return selection_; }
    // Readable when the kernel announced link changes; take_kernel_news()
    // reads them and the interfaces again.
    int notification_fd() const { return kernel_.notification_fd(); }
    void take_kernel_news() { refresh_if_changed(); }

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
    // A change that could not be made durable: the served value goes back
    // (the kernel never had it).
    void restore(const StateChange &change) override;
    Ttw_status interface_listing(uint16_t device, uint64_t &listing) override;
    // Writes a durable alias or link-mode change to the kernel.
    Ttw_status complete(const AppliedChange &applied) override;

    // Serial numbers of the other devices served beside these (after a
    // reload); a host device that repeats one is left out and logged.
    void replace_taken(std::set<uint64_t> taken);

private:
    // Reads the interfaces again when a notification concerned them; true
    // when the devices changed.
    bool refresh_if_changed();
    // After lost notifications: true when the listed interfaces are still the
    // ones last read (up/down and aliases taken over), so nothing more is read.
    bool listed_links_unchanged();
    // Every link now; false (logged, and read again at the next call) when the kernel cannot say.
    bool list_links(std::vector<HostLink> &links);
    void read_interfaces(std::vector<HostLink> links);
    // Logs the configured patterns that match no interface at all.
    void log_unmatched_patterns(const std::vector<HostLink> &links) const;
    Ttw_status find(uint16_t device, HostDevice *&found);
    Ttw_status find(uint16_t device, uint16_t interface_, HostInterface *&found);
    // The interface `target` ("index/name", from the set call) read again
    // from the kernel: still that interface, still listed, still interface
    // `interface_` of device `serial` as last read; else
    // TW_STATUS_UNKNOWN_INTERFACE, and the interfaces are read again before
    // the next call. Reads nothing else, so the devices stay where they are.
    Ttw_status confirm(uint64_t serial, uint16_t interface_, const std::string &target, HostInterface *&port,
                       HostLink &now);
    // The same for the interface `found` of device `device` as listed now.
    Ttw_status confirm(uint16_t device, uint16_t interface_, HostInterface *&found, HostLink &now);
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
    bool stale_ = true;  // read the interfaces again before the next call
    std::vector<HostLink> listed_links_;  // every listed interface at the last read, served or not
    // The interface ("index/name") that last took CAN settings, by serial
    // number and interface index: a put-back goes there or nowhere.
    std::map<std::pair<uint64_t, uint16_t>, std::string> can_targets_;
    bool can_write_ = false;
    std::vector<DroppedSetting> dropped_at_start_;
    PortIdentifier identifier_;
};
