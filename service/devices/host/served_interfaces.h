// Which host interfaces are served, as which devices: the bookkeeping under
// the host backend. The interfaces are read from the kernel, filtered by the
// configuration and arranged into devices (host_inventory.h); link
// notifications count only when they concern a served interface, or one that
// the configuration lists: the interfaces are then read again, once for
// however many came, before the next call.
//
// Identity, not index: confirm() reads an interface again from the kernel
// and accepts it only while it is still the one listed (same index and name,
// still matching the configuration, still at its place).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "devices/host/host_inventory.h"
#include "devices/host/host_kernel.h"
#include "devices/host/host_selection.h"
#include "devices/host/link_news.h"

// A kernel string as a name leaves the service: printable (printable_name),
// and cut to a name's length at a character's start.
std::string shown(std::string_view raw);

// "42 (Bench pair), 43 (eth1)": devices as the log lists them; "none" for none.
std::string serials_of(const std::vector<HostDevice> &devices);

// How a change names the interface it is meant for: "index/name" (names hold no '/').
std::string target_of(const HostLink &link);

class ServedInterfaces {
public:
    // `taken`: serial numbers of other devices served beside these.
    ServedInterfaces(HostKernel &kernel, HostSelection selection, std::set<uint64_t> taken);

    // The first read, at start: what notifications came before is in it.
    void start();
    const HostSelection &selection() const { return selection_; }
    std::vector<HostDevice> &devices() { return devices_; }
    const std::vector<HostDevice> &devices() const { return devices_; }

    // Takes the link notifications that came, and reads the interfaces again
    // when one concerned them (or a read is due); true when the devices changed.
    bool take_notifications();
    // What a look at the devices has to read again since the last call (link_news.h).
    ChangedParts take_news() { return news_.take(); }
    // Read everything again before the next call (an interface was found
    // gone or changed where a notification never said so).
    void mark_stale() { stale_ = true; }
    // Serial numbers of the other devices served beside these (after a
    // reload); a host device that repeats one is left out and logged.
    void replace_taken(std::set<uint64_t> taken);

    // The device or interface at an index, after taking the notifications;
    // nullptr, with the status, when there is none. Interface indices mean the
    // interfaces as the caller last saw them: a change to the device's
    // interfaces read only now is refused (TW_STATUS_UNKNOWN_INTERFACE), never followed.
    HostDevice *find(uint16_t device, Ttw_status &status);
    HostInterface *find(uint16_t device, uint16_t interface_, Ttw_status &status);

    // The interface `target` ("index/name") read again from the kernel into
    // `now`: still that interface, still listed, still interface `interface_`
    // of device `serial` as last read; else nullptr, and the interfaces are
    // read again before the next call. Reads nothing else, so the devices
    // stay where they are.
    HostInterface *confirm(uint64_t serial, uint16_t interface_, const std::string &target, HostLink &now);

private:
    // After lost notifications: true when the listed interfaces are still the
    // ones last read (up/down and aliases taken over), so nothing more is read.
    bool listed_links_unchanged();
    // Every link now; false (logged, and read again at the next call) when the kernel cannot say.
    bool list_links(std::vector<HostLink> &links);
    void read_interfaces(std::vector<HostLink> links);
    // Logs the configured patterns that match no interface at all.
    void log_unmatched_patterns(const std::vector<HostLink> &links) const;

    HostKernel &kernel_;
    HostSelection selection_;
    std::set<uint64_t> taken_;
    std::vector<HostDevice> devices_;
    bool stale_ = true;  // read the interfaces again before the next call
    std::vector<HostLink> listed_links_;  // every listed interface at the last read, served or not
    LinkNews news_;  // what changed since take_news() last said
};
