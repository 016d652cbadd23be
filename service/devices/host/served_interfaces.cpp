#include "devices/host/served_interfaces.h"

#include <algorithm>
#include <cstring>

#include <linux/if_arp.h>

#include "base/service_log.h"
#include "devices/host/link_mode_mapping.h"
#include "tidewell/name_rules.h"

std::string shown(std::string_view raw)
{
    return clipped_name(printable_name(raw));
}

std::string target_of(const HostLink &link)
{
    return std::to_string(link.index) + "/" + link.name;
}

std::string serials_of(const std::vector<HostDevice> &devices)
{
    std::string list;
    for (const HostDevice &device : devices)
        list += (list.empty() ? "" : ", ") + std::to_string(device.serial) + " (" + shown(device.default_name) + ")";
    return list.empty() ? "none" : list;
}

namespace {

// Whether two readings of a link serve alike: up/down and the alias aside.
bool serve_alike(const HostLink &a, const HostLink &b)
{
    HostLink same = a;
    same.flags = b.flags;
    same.alias = b.alias;
    return same == b;
}

}  // namespace

ServedInterfaces::ServedInterfaces(HostKernel &kernel, HostSelection selection, std::set<uint64_t> taken)
    : kernel_(kernel), selection_(std::move(selection)), taken_(std::move(taken))
{
}

void ServedInterfaces::start()
{
    std::vector<HostKernel::LinkNotice> notices;
    bool lost = false;
    kernel_.link_notices(notices, lost);  // what came before is in the first read
    std::vector<HostLink> links;
    if (list_links(links)) {
        log_unmatched_patterns(links);
        read_interfaces(std::move(links));
    }
}

void ServedInterfaces::log_unmatched_patterns(const std::vector<HostLink> &links) const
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

void ServedInterfaces::replace_taken(std::set<uint64_t> taken)
{
    if (taken == taken_)
        return;
    taken_ = std::move(taken);
    stale_ = true;
    take_notifications();
}

bool ServedInterfaces::take_notifications()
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
        uint64_t serial = 0;
        uint16_t place = 0;
        for (HostDevice &device : devices_)
            for (size_t i = 0; i < device.interfaces.size(); ++i)
                if (device.interfaces[i].link.index == notice.link.index) {
                    served = &device.interfaces[i];
                    serial = device.serial;
                    place = static_cast<uint16_t>(i);
                }
        if (!served) {
            // An interface not served counts only once the configuration lists it.
            reread = !notice.gone && is_listed(selection_, notice.link.name, notice.link.alt_names);
            continue;
        }
        // Up, down and alias changes leave the devices as they are.
        if (notice.gone || !serve_alike(notice.link, served->link)) {
            reread = true;
        } else {
            news_.take_over(serial, place, served->link, notice.link);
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
    news_.served_changed();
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

bool ServedInterfaces::list_links(std::vector<HostLink> &links)
{
    if (const int error = kernel_.dump_links(links)) {
        log_event(std::string("host interfaces: cannot list the interfaces: ") + std::strerror(error));
        stale_ = true;
        return false;
    }
    return true;
}

bool ServedInterfaces::listed_links_unchanged()
{
    std::vector<HostLink> links;
    if (kernel_.dump_links(links) != 0)
        return false;
    std::erase_if(links, [&](const HostLink &link) { return !is_listed(selection_, link.name, link.alt_names); });
    if (!std::equal(links.begin(), links.end(), listed_links_.begin(), listed_links_.end(), serve_alike))
        return false;
    for (const HostLink &link : links)
        for (HostDevice &device : devices_)
            for (size_t i = 0; i < device.interfaces.size(); ++i)
                if (device.interfaces[i].link.index == link.index)
                    news_.take_over(device.serial, static_cast<uint16_t>(i), device.interfaces[i].link, link);
    listed_links_ = std::move(links);
    return true;
}

void ServedInterfaces::read_interfaces(std::vector<HostLink> links)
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

HostDevice *ServedInterfaces::find(uint16_t device, Ttw_status &status)
{
    take_notifications();
    status = device < devices_.size() ? TW_STATUS_SUCCESS : TW_STATUS_UNKNOWN_DEVICE;
    return status ? nullptr : &devices_[device];
}

HostInterface *ServedInterfaces::find(uint16_t device, uint16_t interface_, Ttw_status &status)
{
    const uint64_t before = device < devices_.size() ? listing_of(devices_[device]) : 0;
    if (take_notifications() && device < devices_.size() && listing_of(devices_[device]) != before) {
        status = TW_STATUS_UNKNOWN_INTERFACE;
        return nullptr;
    }
    if (device >= devices_.size()) {
        status = TW_STATUS_UNKNOWN_DEVICE;
        return nullptr;
    }
    if (interface_ >= devices_[device].interfaces.size()) {
        status = TW_STATUS_UNKNOWN_INTERFACE;
        return nullptr;
    }
    status = TW_STATUS_SUCCESS;
    return &devices_[device].interfaces[interface_];
}

HostInterface *ServedInterfaces::confirm(uint64_t serial, uint16_t interface_, const std::string &target,
                                         HostLink &now)
{
    HostInterface *port = nullptr;
    for (HostDevice &device : devices_)
        if (device.serial == serial && interface_ < device.interfaces.size())
            port = &device.interfaces[interface_];
    if (port && target_of(port->link) == target && kernel_.link(port->link.index, now) == 0 &&
        now.name == port->link.name && is_listed(selection_, now.name, now.alt_names) &&
        groups_of(selection_, now.name, now.alt_names) ==
            groups_of(selection_, port->link.name, port->link.alt_names))
        return port;
    // Gone, renamed, or listed no more (an alternative name removed from a
    // down interface is never announced): read everything again.
    stale_ = true;
    return nullptr;
}
