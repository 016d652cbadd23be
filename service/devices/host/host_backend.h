// The host's own Ethernet and CAN interfaces as devices: the device core's
// hooks over the kernel. Which interfaces are served, as which devices, is
// served_interfaces.h's (grouping: host_inventory.h). Everything is read from
// the kernel when asked. Device names and configured mode words are
// remembered by serial number (the state file, through the write path);
// interface names are the kernel's interface aliases (recorded in the state
// file too).
//
// A write reaches an interface only once the interface, read again from the
// kernel at that moment, is still the one listed; otherwise it is refused as
// unknown and nothing is touched.
//
// Aliases, link modes and CAN settings reach the kernel only once the state
// file holds them (file_then_device): a crash can leave the file ahead of the
// kernel, never the kernel ahead of the file. CAN settings are checked against
// the controller's own limits before that (can_timing_check.h), and written
// through the take-down record (can_port_writer.h); at start and when a
// listed CAN interface appears again, the stored settings are put back
// (can_recovery.h).
#pragma once

#include <map>
#include <set>

#include "devices/device_backend.h"
#include "devices/host/can_port_writer.h"
#include "devices/host/can_recovery.h"
#include "devices/host/host_kernel.h"
#include "devices/host/port_identifier.h"
#include "devices/host/served_interfaces.h"
#include "devices/host/startup_reconciliation.h"
#include "state/persisted_state.h"

class HostBackend : public DeviceBackend {
public:
    // `remembered`: what the state file holds; `taken`: serial numbers of
    // other devices served beside these; `take_down_path`: the CAN take-down
    // record (can_take_down.h), beside the state file.
    HostBackend(HostSelection selection, PersistedState remembered, std::set<uint64_t> taken,
                std::string take_down_path = {});

    // Opens the kernel's sockets and reads the interfaces; false, with
    // `error` set, when the kernel cannot be reached.
    bool start(std::string &error);
    size_t device_count() const { return served_.devices().size(); }
    // What start() took out of the state file (startup_reconciliation.h): the
    // caller writes the file without it.
    const std::vector<DroppedSetting> &dropped_at_start() const { return dropped_at_start_; }
    const HostSelection &selection() const { return served_.selection(); }
    // Readable when the kernel announced link changes; take_kernel_news()
    // reads them (and the interfaces again where they concern them) and says
    // what a look at the devices has to read again (link_news.h).
    int notification_fd() const { return kernel_.notification_fd(); }
    ChangedParts take_kernel_news()
    {
        served_.take_notifications();
        can_recovery_.follow(served_.devices(), remembered_, can_write_);
        return served_.take_news();
    }
    // Serial numbers of the other devices served beside these (after a
    // reload); a host device that repeats one is left out and logged.
    void replace_taken(std::set<uint64_t> taken) { served_.replace_taken(std::move(taken)); }

    // A change that could not be made durable: the served value goes back
    // (the kernel never had it).
    void restore(const StateChange &change) override;

protected:
    uint16_t count_devices() override;
    Outcome device_facts(uint16_t device, DeviceFacts &facts) override;
    Outcome port_facts(uint16_t device, uint16_t interface_, PortFacts &facts) override;
    Outcome read_listing(uint16_t device, uint64_t &listing) override;
    Outcome read_interface_name(uint16_t device, uint16_t interface_, std::string &shown, std::string &undo) override;
    Outcome read_interface_status(uint16_t device, uint16_t interface_, const PortFacts &port,
                                  Ttw_interface_status &status) override;
    Outcome read_mode_word(uint16_t device, uint16_t interface_, uint16_t &mode) override;
    Outcome read_can_settings(uint16_t device, uint16_t interface_, CanSettings &settings) override;
    Outcome read_can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state) override;
    // ethtool's link state: SQI, the extended state, the link-down count.
    Outcome read_eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics) override;
    // Not carried out on the kernel yet: each answers so, with the reason.
    Outcome begin_cable_test(uint16_t device, uint16_t interface_) override;
    Outcome read_cable_test(uint16_t device, uint16_t interface_, CableTestReport &report) override;
    Outcome read_plca(uint16_t device, uint16_t interface_, PlcaReading &reading) override;
    std::string interface_label(uint16_t device, uint16_t interface_, uint64_t serial) override;
    // Permitted (CAP_NET_ADMIN), still the interface listed, and a mode word
    // the port's kernel settings can express.
    Outcome admit(uint16_t device, AppliedChange &applied) override;
    Durability durability(StateChange::Field) const override { return Durability::file_then_device; }
    Outcome carry_out(AppliedChange &applied) override;
    void hold(const AppliedChange &applied) override { record_change(remembered_, applied.change); }
    Outcome identify(uint16_t device, std::optional<uint16_t> interface_, const std::string &what) override;
    // The kernel's restart of a bus-off controller (IFLA_CAN_RESTART).
    Outcome restart_controller(uint16_t device, uint16_t interface_) override;

private:
    // The interface as port_facts found it.
    HostInterface &port(uint16_t device, uint16_t interface_)
    {
        return served_.devices()[device].interfaces[interface_];
    }
    // The interface a change is meant for, read again from the kernel into `now`.
    Outcome confirm(const StateChange &change, const std::string &target, HostInterface *&port, HostLink &now);
    // Writes the link modes of `word`; the refusal leaves the kernel as
    // before (`served_word`: the configured word served before, see request_restoring).
    Outcome write_link_modes(const HostInterface &port, uint16_t word, uint16_t served_word);
    // The word the state file holds for the interface (or is writing); 0 when none.
    uint16_t remembered_word(uint64_t serial, uint16_t interface_) const;
    // The configured word the interface reports now (stored, else read from the kernel settings).
    uint16_t current_word(uint64_t serial, uint16_t interface_, const HostInterface &port, const LinkModesInfo &now) const;
    // CAN settings for `change`'s interface: written, and on a refusal the
    // whole timing read before put back.
    Outcome carry_out_can(AppliedChange &applied);

    HostKernel kernel_;
    ServedInterfaces served_;
    PersistedState remembered_;  // names and words as served (durable or on their way)
    CanTakeDownFile take_downs_;
    CanPortWriter can_writer_{kernel_, take_downs_};
    CanRecovery can_recovery_{can_writer_};
    bool can_write_ = false;
    std::vector<DroppedSetting> dropped_at_start_;
    PortIdentifier identifier_;
};
