#include "devices/host/host_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/if_arp.h>

#include "devices/host/kernel_errors.h"
#include "devices/host/link_mode_mapping.h"
#include "devices/host/privileges.h"
#include "devices/host/role_settling.h"
#include "devices/indexed_lookup.h"
#include "base/service_log.h"
#include "devices/host/host_selection.h"
#include "tidewell/can_settings.h"
#include "devices/refusal_reason.h"
#include "tidewell/interface_types.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"

namespace {

// A port that waited for its turn to blink and did not (answered 0 long before).
void log_missed_identify(const std::string &ifname, int error)
{
    log_event(error == EBUSY ? ifname + " not identified: another program kept the kernel's port identification busy"
                             : ifname + " not identified: " + std::strerror(error));
}

// How a change names the interface it is meant for: "index/name" (names hold no '/').
std::string target_of(const HostLink &link)
{
    return std::to_string(link.index) + "/" + link.name;
}

// A kernel string as a name leaves the service: printable (printable_name),
// and cut to a name's length at a character's start.
std::string shown(std::string_view raw)
{
    std::string text = printable_name(raw);
    if (text.size() > kMaxNameBytes) {
        size_t end = kMaxNameBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }
    return text;
}

// The name an interface is served under: its alias, else its name. An alias
// that is no valid name (longer than a name may be, say) is not served: the
// interface name is, as when there is no alias.
std::string shown_name(const HostLink &link)
{
    const std::string alias = shown(link.alias);
    return alias.empty() || check_name(alias) != TW_STATUS_SUCCESS ? shown(link.name) : alias;
}

std::string serials_of(const std::vector<HostDevice> &devices)
{
    std::string list;
    for (const HostDevice &device : devices)
        list += (list.empty() ? "" : ", ") + std::to_string(device.serial) + " (" + shown(device.default_name) + ")";
    return list.empty() ? "none" : list;
}

// Whether two readings of a link serve alike: up/down and the alias aside.
bool serve_alike(const HostLink &a, const HostLink &b)
{
    HostLink same = a;
    same.flags = b.flags;
    same.alias = b.alias;
    return same == b;
}

}  // namespace

HostBackend::HostBackend(HostSelection selection, PersistedState remembered, std::set<uint64_t> taken)
    : selection_(std::move(selection)), remembered_(std::move(remembered)), taken_(std::move(taken)),
      identifier_(HostKernel::identify_port, log_missed_identify)
{
}

bool HostBackend::start(std::string &error)
{
    std::string what;
    if (const int code = kernel_.open(what)) {
        error = "host interfaces: cannot open the " + what + ": " + std::strerror(code);
        return false;
    }
    const std::string refusal = network_administration_refusal();
    can_write_ = refusal.empty();
    log_event(can_write_ ? "host interfaces: CAP_NET_ADMIN held, changes reach the kernel"
                         : "host interfaces: " + refusal + ", read only (changes answer \"not permitted\")");
    std::vector<HostKernel::LinkNotice> notices;
    bool lost = false;
    kernel_.link_notices(notices, lost);  // what came before is in the first read
    std::vector<HostLink> links;
    if (list_links(links)) {
        log_unmatched_patterns(links);
        read_interfaces(std::move(links));
    }
    put_back_remembered_aliases();
    log_event("host interfaces: serving " + std::to_string(devices_.size()) + " devices: " + serials_of(devices_));
    return true;
}

void HostBackend::put_back_remembered_aliases()
{
    if (!can_write_)
        return;
    for (HostDevice &device : devices_) {
        const auto remembered = remembered_.find(device.serial);
        if (remembered == remembered_.end())
            continue;
        for (const auto &[index, entry] : remembered->second.interfaces) {
            if (!entry.name || index >= device.interfaces.size() || device.interfaces[index].link.alias == *entry.name)
                continue;
            HostLink &link = device.interfaces[index].link;
            const std::string what = "interface " + std::to_string(index) + " (" + shown(link.name) + ") of device " +
                                     std::to_string(device.serial) + ": alias \"" + shown(link.alias) +
                                     "\" set to \"" + shown(*entry.name) + "\" as the state file holds it";
            if (const int error = kernel_.set_alias(link.index, *entry.name)) {
                log_event(what + " failed: " + std::strerror(error));
                continue;
            }
            link.alias = *entry.name;
            log_event(what);
        }
    }
}

void HostBackend::log_unmatched_patterns(const std::vector<HostLink> &links) const
{
    std::vector<const std::vector<std::string> *> lists{&selection_.interfaces};
    for (const HostGroup &group : selection_.groups)
        lists.push_back(&group.interfaces);
    for (const auto *patterns : lists)
        for (const std::string &pattern : *patterns)
            if (std::none_of(links.begin(), links.end(), [&](const HostLink &link) {
                    return any_name_matches({pattern}, link.name, link.alt_names);
                }))
                log_event("host interfaces: \"" + pattern + "\" matches no interface (yet)");
}

void HostBackend::replace_taken(std::set<uint64_t> taken)
{
    if (taken == taken_)
        return;
    taken_ = std::move(taken);
    stale_ = true;
    refresh_if_changed();
}

bool HostBackend::refresh_if_changed()
{
    std::vector<HostKernel::LinkNotice> notices;
    bool lost = false;
    kernel_.link_notices(notices, lost);
    bool reread = stale_;
    if (lost && !reread) {
        // More came than were read: one listing of the links, newer than every
        // notification read, and a full read only when a listed interface changed.
        reread = !listed_links_unchanged();
        notices.clear();
    }
    for (const HostKernel::LinkNotice &notice : notices) {
        if (reread)
            break;
        HostInterface *served = nullptr;
        for (HostDevice &device : devices_)
            for (HostInterface &entry : device.interfaces)
                if (entry.link.index == notice.link.index)
                    served = &entry;
        if (!served) {
            // An interface not served counts only once the configuration lists it.
            reread = !notice.gone && is_listed(selection_, notice.link.name, notice.link.alt_names);
            continue;
        }
        // Up, down and alias changes leave the devices as they are.
        if (notice.gone || !serve_alike(notice.link, served->link)) {
            reread = true;
        } else {
            served->link.flags = notice.link.flags;
            served->link.alias = notice.link.alias;
        }
    }
    if (!reread)
        return false;
    const std::vector<HostDevice> before = devices_;
    std::vector<HostLink> links;
    if (!list_links(links))
        return false;
    read_interfaces(std::move(links));
    if (before == devices_)
        return false;
    std::vector<HostDevice> appeared;
    std::vector<HostDevice> vanished;
    for (const HostDevice &device : devices_)
        if (std::find_if(before.begin(), before.end(), [&](const HostDevice &d) { return d.serial == device.serial; }) ==
            before.end())
            appeared.push_back(device);
    for (const HostDevice &device : before)
        if (std::find_if(devices_.begin(), devices_.end(),
                         [&](const HostDevice &d) { return d.serial == device.serial; }) == devices_.end())
            vanished.push_back(device);
    if (!appeared.empty() || !vanished.empty())
        log_event("host interfaces changed: serving " + std::to_string(devices_.size()) +
                  " devices (appeared: " + serials_of(appeared) + "; vanished: " + serials_of(vanished) + ")");
    return true;
}

bool HostBackend::list_links(std::vector<HostLink> &links)
{
    if (const int error = kernel_.dump_links(links)) {
        log_event(std::string("host interfaces: cannot list the interfaces: ") + std::strerror(error));
        stale_ = true;
        return false;
    }
    return true;
}

bool HostBackend::listed_links_unchanged()
{
    std::vector<HostLink> links;
    if (kernel_.dump_links(links) != 0)
        return false;
    std::erase_if(links, [&](const HostLink &link) { return !is_listed(selection_, link.name, link.alt_names); });
    if (!std::equal(links.begin(), links.end(), listed_links_.begin(), listed_links_.end(), serve_alike))
        return false;
    for (const HostLink &link : links)
        for (HostDevice &device : devices_)
            for (HostInterface &entry : device.interfaces)
                if (entry.link.index == link.index) {
                    entry.link.flags = link.flags;
                    entry.link.alias = link.alias;
                }
    listed_links_ = std::move(links);
    return true;
}

void HostBackend::read_interfaces(std::vector<HostLink> links)
{
    stale_ = false;
    std::erase_if(links, [&](const HostLink &link) { return !is_listed(selection_, link.name, link.alt_names); });
    listed_links_ = links;
    std::vector<HostInterface> served;
    for (HostLink &link : links) {
        HostInterface entry;
        LinkModesInfo modes;
        const bool has_modes = link.hardware_type == ARPHRD_ETHER && kernel_.link_modes(link.index, modes) == 0;
        if (!interface_type_of(link, has_modes ? &modes : nullptr, entry.type)) {
            if (has_modes && only_10base_t1l(modes.supported))
                log_event("host interfaces: " + shown(link.name) +
                          " not served: 10BASE-T1L is none of the interface types served");
            continue;
        }
        kernel_.driver_info(link.name, entry.driver);
        entry.link = std::move(link);
        served.push_back(std::move(entry));
    }
    HostInventory inventory = arrange_devices(selection_, std::move(served), taken_);
    for (const std::string &why : inventory.skipped)
        log_event("host interfaces: " + printable_name(why));
    devices_ = std::move(inventory.devices);
}

Ttw_status HostBackend::find(uint16_t device, HostDevice *&found)
{
    refresh_if_changed();
    return find_device(devices_, device, found);
}

Ttw_status HostBackend::find(uint16_t device, uint16_t interface_, HostInterface *&found)
{
    // Interface indices mean the interfaces as the caller last saw them: a
    // change to them read only now is refused, never followed.
    const uint64_t before = device < devices_.size() ? listing_of(devices_[device]) : 0;
    if (refresh_if_changed() && device < devices_.size() && listing_of(devices_[device]) != before)
        return TW_STATUS_UNKNOWN_INTERFACE;
    return find_interface(devices_, device, interface_, found);
}

Ttw_status HostBackend::confirm(uint64_t serial, uint16_t interface_, const std::string &target, HostInterface *&port,
                                HostLink &now)
{
    port = nullptr;
    for (HostDevice &device : devices_)
        if (device.serial == serial && interface_ < device.interfaces.size())
            port = &device.interfaces[interface_];
    if (port && target_of(port->link) == target && kernel_.link(port->link.index, now) == 0 &&
        now.name == port->link.name && is_listed(selection_, now.name, now.alt_names) &&
        groups_of(selection_, now.name, now.alt_names) ==
            groups_of(selection_, port->link.name, port->link.alt_names))
        return TW_STATUS_SUCCESS;
    // Gone, renamed, or listed no more (an alternative name removed from a
    // down interface is never announced): read everything again.
    stale_ = true;
    return TW_STATUS_UNKNOWN_INTERFACE;
}

Ttw_status HostBackend::confirm(uint16_t device, uint16_t interface_, HostInterface *&found, HostLink &now)
{
    const std::string target = target_of(found->link);
    return confirm(devices_[device].serial, interface_, target, found, now);
}

std::string HostBackend::label(uint16_t device, uint16_t interface_) const
{
    return "interface " + std::to_string(interface_) + " (" + shown(devices_[device].interfaces[interface_].link.name) +
           ") of device " + std::to_string(devices_[device].serial);
}

Ttw_status HostBackend::write_permitted(const std::string &what) const
{
    if (can_write_)
        return TW_STATUS_SUCCESS;
    log_event(what + " refused: the service may not change network interfaces");
    note_refusal("pellion-service lacks CAP_NET_ADMIN, so host interfaces are read only "
                 "(the pellion-service-host unit grants it)");
    return TW_STATUS_OPERATION_NOT_PERMITTED;
}

Ttw_status HostBackend::scan_for_devices(uint16_t &count)
{
    refresh_if_changed();
    count = static_cast<uint16_t>(std::min<size_t>(devices_.size(), 0xFFFF));
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::num_interfaces(uint16_t device, uint16_t &count)
{
    HostDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    count = static_cast<uint16_t>(found->interfaces.size());
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::device_name(uint16_t device, std::string &name)
{
    HostDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    const auto entry = remembered_.find(found->serial);
    name = entry != remembered_.end() && entry->second.name ? *entry->second.name : shown(found->default_name);
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::interface_name(uint16_t device, uint16_t interface_, std::string &name)
{
    HostInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    HostLink now;
    if (const Ttw_status status = confirm(device, interface_, found, now))
        return status;
    found->link.alias = now.alias;
    name = shown_name(now);
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::firmware_version(uint16_t device, std::string &version)
{
    HostDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    version = printable_name(firmware_text(found->interfaces.front().driver));
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::set_device_name(uint16_t device, const std::string &name, AppliedChange &applied)
{
    HostDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    if (const Ttw_status status = check_name(name))
        return status;
    std::string old_name;
    device_name(device, old_name);
    const std::string what =
        "device " + std::to_string(found->serial) + " renamed from \"" + old_name + "\" to \"" + name + "\"";
    if (const Ttw_status status = write_permitted(what))
        return status;
    const StateChange change = StateChange::device_name(found->serial, name);
    applied = {change, change.with_name(old_name), what};
    record_change(remembered_, change);
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::set_interface_name(uint16_t device, uint16_t interface_, const std::string &name,
                                           AppliedChange &applied)
{
    HostInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    if (const Ttw_status status = check_name(name))
        return status;
    HostLink now;
    if (const Ttw_status status = confirm(device, interface_, found, now))
        return status;
    const std::string what = label(device, interface_) + " renamed from \"" + shown_name(now) + "\" to \"" + name +
                             "\" (interface alias)";
    if (const Ttw_status status = write_permitted(what))
        return status;
    const StateChange change = StateChange::interface_name(devices_[device].serial, interface_, name);
    // An interface without an alias gets none back. The kernel gets the
    // alias once the state file holds it (complete()).
    applied = {change, change.with_name(now.alias), what, target_of(found->link)};
    record_change(remembered_, change);
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::complete(const AppliedChange &applied)
{
    const StateChange &change = applied.change;
    if (applied.target.empty() || change.field == StateChange::Field::device_name)
        return TW_STATUS_SUCCESS;  // nothing for the kernel, or not a host change
    refresh_if_changed();
    HostInterface *port = nullptr;
    HostLink now;
    if (const Ttw_status status = confirm(change.serial, change.interface_, applied.target, port, now)) {
        log_event(applied.description + " refused: the interface is gone or no longer the one listed");
        return status;
    }
    if (change.field == StateChange::Field::link_modes)
        return write_link_modes(*port, change.mode, applied.undo.mode, applied.description);
    if (change.field != StateChange::Field::interface_name)
        return TW_STATUS_SUCCESS;
    if (const int error = kernel_.set_alias(now.index, change.name)) {
        log_event(applied.description + " refused by the kernel: " + refusal_text(error, kernel_.refusal()));
        return status_from_errno(error, ErrorScope::interface_);
    }
    port->link.alias = change.name;
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::serial_number(uint16_t device, uint64_t &serial)
{
    HostDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    serial = found->serial;
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::firmware_ean(uint16_t device, uint64_t &ean)
{
    HostDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    ean = 0;  // host hardware carries no EAN
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::hardware_ean(uint16_t device, uint64_t &ean)
{
    return firmware_ean(device, ean);
}

Ttw_status HostBackend::interface_status(uint16_t device, uint16_t interface_, Ttw_interface_status &status)
{
    HostInterface *found = nullptr;
    if (const Ttw_status result = find(device, interface_, found))
        return result;
    if (!is_ethernet_type(found->type)) {
        HostLink now;
        if (const int error = kernel_.link(found->link.index, now))
            return status_from_errno(error, ErrorScope::interface_);
        status = interface_status_record(found->type, false, 0);
        return TW_STATUS_SUCCESS;
    }
    bool up = false;
    if (const int error = kernel_.link_detected(found->link.index, up))
        return status_from_errno(error, ErrorScope::interface_);
    LinkModesInfo modes;
    const int error = kernel_.link_modes(found->link.index, modes);
    if (error && error != EOPNOTSUPP)
        return status_from_errno(error, ErrorScope::interface_);
    status = interface_status_record(found->type, up, error ? 0 : running_word(modes, up));
    return TW_STATUS_SUCCESS;
}

uint16_t HostBackend::remembered_word(uint64_t serial, uint16_t interface_) const
{
    const auto entry = remembered_.find(serial);
    if (entry == remembered_.end())
        return 0;
    const auto stored = entry->second.interfaces.find(interface_);
    return stored != entry->second.interfaces.end() && stored->second.mode ? *stored->second.mode : 0;
}

uint16_t HostBackend::current_word(uint64_t serial, uint16_t interface_, const HostInterface &port,
                                   const LinkModesInfo &now) const
{
    // The word stored at the last write, while the kernel's configuration is
    // still what it asked for: it keeps what the kernel cannot tell (a free
    // role, say, or a fixed speed while the link is down).
    const uint16_t stored = remembered_word(serial, interface_);
    LinkModesRequest request;
    if (stored && request_for_word(port.type, stored, now, request) == TW_STATUS_SUCCESS &&
        request_taken(request, now))
        return stored;
    return configured_word(port.type, now);
}

Ttw_status HostBackend::eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t &mode)
{
    HostInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    if (!is_ethernet_type(found->type)) {
        mode = 0;
        return TW_STATUS_SUCCESS;
    }
    LinkModesInfo modes;
    if (const int error = kernel_.link_modes(found->link.index, modes))
        return status_from_errno(error, ErrorScope::interface_);
    mode = current_word(devices_[device].serial, interface_, *found, modes);
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::write_link_modes(const HostInterface &port, uint16_t word, uint16_t served_word,
                                         const std::string &what)
{
    const uint32_t index = port.link.index;
    LinkModesInfo before;
    if (const int error = kernel_.link_modes(index, before))
        return status_from_errno(error, ErrorScope::interface_);
    LinkModesRequest request;
    if (const Ttw_status status = request_for_word(port.type, word, before, request)) {
        const std::string why = word_refusal_reason(port.type, word, before);
        log_event(what + " refused: " + why);
        note_refusal(port.link.name + ": " + why);
        return status;
    }
    if (const int error = kernel_.set_link_modes(index, request)) {
        const std::string why = refusal_text(error, kernel_.refusal());
        log_event(what + " refused by the kernel: " + why);
        note_refusal("the kernel refused the link modes of " + port.link.name + ": " + why);
        return status_from_errno(error, ErrorScope::interface_);
    }
    LinkModesInfo after;
    int read_error = kernel_.link_modes(index, after);
    // A role shows only at the PHY's next poll (role_settling.h).
    if (!read_error)
        read_error = settle_role(kernel_, index, request, after);
    if (read_error || !request_taken(request, after)) {
        // A write the kernel took only in part is undone: a refused set changes nothing.
        kernel_.set_link_modes(index, request_restoring(port.type, before, served_word));
        log_event(what + " refused: the interface did not take the settings");
        note_refusal(port.link.name + " did not take those link modes");
        if (read_error)
            return status_from_errno(read_error, ErrorScope::interface_);
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    }
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::set_eth_interface_mode(uint16_t device, uint16_t interface_, uint16_t mode,
                                               AppliedChange &applied)
{
    HostInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    if (const Ttw_status status = check_mode_word_noting_reason(found->type, mode))
        return status;
    HostLink link;
    if (const Ttw_status status = confirm(device, interface_, found, link))
        return status;
    const uint64_t serial = devices_[device].serial;
    LinkModesInfo now;
    if (const int error = kernel_.link_modes(found->link.index, now))
        return status_from_errno(error, ErrorScope::interface_);
    const uint16_t old_word = current_word(serial, interface_, *found, now);
    const std::string what = label(device, interface_) + " link modes changed from " + hex_word(old_word) + " to " +
                             hex_word(mode);
    if (const Ttw_status status = write_permitted(what))
        return status;
    // What the port cannot run is refused before anything is written.
    LinkModesRequest request;
    if (const Ttw_status status = request_for_word(found->type, mode, now, request)) {
        const std::string why = word_refusal_reason(found->type, mode, now);
        log_event(what + " refused: " + why);
        note_refusal(found->link.name + ": " + why);
        return status;
    }
    const StateChange change = StateChange::link_modes(serial, interface_, mode);
    // The kernel gets the modes once the state file holds them (complete()).
    applied = {change, change.with_mode(old_word), what, target_of(found->link)};
    record_change(remembered_, change);
    return TW_STATUS_SUCCESS;
}

void HostBackend::restore(const StateChange &change)
{
    if (std::none_of(devices_.begin(), devices_.end(), [&](const HostDevice &d) { return d.serial == change.serial; }))
        return;
    if (change.field == StateChange::Field::can_settings) {
        // CAN settings reach the kernel at once (the state file holds none):
        // put back only on the very interface that took them.
        refresh_if_changed();
        const auto target = can_targets_.find({change.serial, change.interface_});
        HostInterface *port = nullptr;
        HostLink now;
        const std::string what = "interface " + std::to_string(change.interface_) + " of device " +
                                 std::to_string(change.serial) + " CAN settings put back";
        if (target == can_targets_.end() ||
            confirm(change.serial, change.interface_, target->second, port, now) != TW_STATUS_SUCCESS) {
            log_event(what + ": not done, the interface is gone or no longer the one listed");
            return;
        }
        write_can_settings(*port, change.can, now.flags & IFF_UP, what);
        return;
    }
    // The kernel only ever gets durable aliases and link modes: the value
    // served is all there is to put back.
    record_change(remembered_, change);
}

Ttw_status HostBackend::interface_listing(uint16_t device, uint64_t &listing)
{
    HostDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    listing = listing_of(*found);
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::identify_device(uint16_t device)
{
    HostDevice *found = nullptr;
    if (const Ttw_status status = find(device, found))
        return status;
    const std::string what = "device " + std::to_string(found->serial) + " identifying";
    if (const Ttw_status status = write_permitted(what))
        return status;
    std::vector<std::string> ports;
    for (uint16_t i = 0; i < found->interfaces.size(); ++i) {
        HostInterface *port = &found->interfaces[i];
        HostLink now;
        if (confirm(device, i, port, now) != TW_STATUS_SUCCESS)
            return TW_STATUS_UNKNOWN_DEVICE;
        ports.push_back(port->link.name);
    }
    const uint32_t seconds = kIdentifySeconds;
    if (const int error = identifier_.start(ports, seconds)) {
        log_event(what + " refused by the kernel: " + std::strerror(error));
        note_refusal("the kernel refused to identify: " + std::string(std::strerror(error)));
        return status_from_errno(error, ErrorScope::device);
    }
    log_event(what + " for " + std::to_string(seconds) + " s");
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::read_can(uint16_t device, uint16_t interface_, HostInterface *&found, HostLink &now)
{
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    if (!is_can_type(found->type))
        return TW_STATUS_INVALID_INTERFACE;
    if (const int error = kernel_.link(found->link.index, now))
        return status_from_errno(error, ErrorScope::interface_);
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::can_settings(uint16_t device, uint16_t interface_, CanSettings &settings)
{
    HostInterface *found = nullptr;
    HostLink now;
    if (const Ttw_status status = read_can(device, interface_, found, now))
        return status;
    // A virtual CAN carries frames at any rate: it has no timing to read.
    if (!now.can.settings)
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    settings = *now.can.settings;
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state)
{
    HostInterface *found = nullptr;
    HostLink now;
    if (const Ttw_status status = read_can(device, interface_, found, now))
        return status;
    state = now.can.bus;
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::write_can_settings(const HostInterface &port, const CanSettings &settings, bool was_up,
                                           const std::string &what)
{
    const uint32_t index = port.link.index;
    const bool fd_capable = port.type != TW_INTERFACE_CAN;
    // The kernel takes new timing only while the interface is down.
    if (was_up) {
        if (const int error = kernel_.set_link_up(index, false)) {
            log_event(what + " refused: the interface cannot be taken down: " + refusal_text(error, kernel_.refusal()));
            note_refusal(port.link.name + " cannot be taken down for new timing: " + refusal_text(error, kernel_.refusal()));
            return status_from_errno(error, ErrorScope::interface_);
        }
    }
    const int error = kernel_.set_can_settings(index, settings, fd_capable);
    if (error) {
        log_event(what + " refused by the kernel: " + refusal_text(error, kernel_.refusal()));
        note_refusal("the kernel refused the CAN settings of " + port.link.name + ": " +
                     refusal_text(error, kernel_.refusal()));
    }
    if (was_up) {
        if (const int up_error = kernel_.set_link_up(index, true))
            log_event(what + ": the interface cannot be brought up again: " +
                      refusal_text(up_error, kernel_.refusal()));
    }
    if (error == EINVAL || error == ERANGE || error == EOPNOTSUPP)
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;  // timing the controller cannot run
    return status_from_errno(error, ErrorScope::interface_);
}

Ttw_status HostBackend::set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings,
                                         AppliedChange &applied)
{
    HostInterface *found = nullptr;
    HostLink now;
    if (const Ttw_status status = read_can(device, interface_, found, now))
        return status;
    if (const Ttw_status status = check_can_settings(found->type, settings))
        return status;
    const std::string what = label(device, interface_) + " CAN settings changed to " +
                             std::to_string(settings.bitrate) + " bit/s" +
                             (settings.data_bitrate ? ", data phase " + std::to_string(settings.data_bitrate) + " bit/s"
                                                    : "");
    if (!now.can.settings) {
        log_event(what + " refused: " + now.name + " has no bit timing (a virtual CAN)");
        note_refusal(now.name + " has no bit timing (a virtual CAN)");
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    }
    if (const Ttw_status status = write_permitted(what))
        return status;
    HostLink fresh;
    if (const Ttw_status status = confirm(device, interface_, found, fresh))
        return status;
    can_targets_[{devices_[device].serial, interface_}] = target_of(found->link);
    const CanSettings before = *now.can.settings;
    const bool was_up = now.flags & IFF_UP;
    if (const Ttw_status status = write_can_settings(*found, settings, was_up, what)) {
        // A refused write may have taken the interface down and changed part of
        // the timing: the old settings go back, and the interface is left as it was.
        write_can_settings(*found, before, was_up, label(device, interface_) + " CAN settings put back");
        return status;
    }
    HostLink after;
    CanSettings in_force = settings;
    if (kernel_.link(found->link.index, after) == 0 && after.can.settings)
        in_force = *after.can.settings;
    const uint64_t serial = devices_[device].serial;
    const StateChange change = StateChange::can_settings(serial, interface_, in_force);
    applied = {change, change.with_can(before), what};
    return TW_STATUS_SUCCESS;
}

Ttw_status HostBackend::identify_interface(uint16_t device, uint16_t interface_)
{
    HostInterface *found = nullptr;
    if (const Ttw_status status = find(device, interface_, found))
        return status;
    const std::string what = label(device, interface_) + " identifying";
    if (const Ttw_status status = write_permitted(what))
        return status;
    HostLink now;
    if (const Ttw_status status = confirm(device, interface_, found, now))
        return status;
    const uint32_t seconds = kIdentifySeconds;
    if (const int error = identifier_.start({found->link.name}, seconds)) {
        log_event(what + " refused by the kernel: " + std::strerror(error));
        note_refusal("the kernel refused to identify: " + std::string(std::strerror(error)));
        return status_from_errno(error, ErrorScope::interface_);
    }
    log_event(what + " for " + std::to_string(seconds) + " s");
    return TW_STATUS_SUCCESS;
}
