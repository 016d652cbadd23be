#include "devices/host/host_inventory.h"

#include <algorithm>
#include <map>

#include "tidewell/name_rules.h"

namespace {

bool has_parent(const HostLink &link)
{
    return !link.parent_device.empty();
}

// An all-zero address counts as absent. The permanent address goes first because the current one
// can be changed at run time, which would change the serial.
std::optional<MacAddress> usable_mac(const HostLink &link)
{
    constexpr MacAddress none{};
    if (link.permanent_address && *link.permanent_address != none)
        return link.permanent_address;
    if (link.address && *link.address != none)
        return link.address;
    return std::nullopt;
}

// FNV-1a folded to 48 bits: stable across runs, for devices without a MAC.
uint64_t hash48(const std::string &text)
{
    // Changing these constants or the fold would renumber devices without a MAC, and names
    // remembered by serial would no longer match.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return (hash ^ (hash >> 48)) & 0xFFFFFFFFFFFFull;
}

// Needs at least one interface. The first usable MAC in list order decides, so the caller sorts
// beforehand.
uint64_t serial_of(const std::vector<HostInterface> &interfaces)
{
    for (const HostInterface &entry : interfaces)
        if (const auto mac = usable_mac(entry.link))
            return serial_of_mac(*mac);
    // With a parent the hash leaves out the interface name, so a rename keeps the serial; without
    // one, a rename changes it.
    const HostLink &first = interfaces.front().link;
    return hash48(has_parent(first) ? first.parent_bus + "/" + first.parent_device : first.name);
}

}  // namespace

uint64_t serial_of_mac(const MacAddress &mac)
{
    // First byte highest: 02:00:00:00:01:05 gives 0x020000000105.
    uint64_t serial = 0;
    for (uint8_t byte : mac)
        serial = (serial << 8) | byte;
    return serial;
}

HostInventory arrange_devices(const HostSelection &selection, std::vector<HostInterface> interfaces,
                              const std::set<uint64_t> &taken)
{
    std::sort(interfaces.begin(), interfaces.end(),
              [](const HostInterface &a, const HostInterface &b) { return a.link.name < b.link.name; });
    std::map<std::pair<std::string, std::string>, HostDevice> by_parent;
    std::vector<HostDevice> groups(selection.groups.size());
    std::vector<HostDevice> singles;
    std::vector<std::string> notes;
    for (const HostInterface &entry : interfaces) {
        const HostLink &link = entry.link;
        if (has_parent(link)) {
            HostDevice &device = by_parent[{link.parent_bus, link.parent_device}];
            if (device.default_name.empty())
                device.default_name = clipped_name((entry.driver.driver.empty() ? link.parent_bus : entry.driver.driver) + " " +
                                              link.parent_device);
            device.interfaces.push_back(entry);
            continue;
        }
        const std::vector<size_t> matching = groups_of(selection, link.name, link.alt_names);
        if (!matching.empty()) {
            const HostGroup &group = selection.groups[matching.front()];
            if (matching.size() > 1)
                notes.push_back("interface " + link.name + " matches the groups \"" + group.name + "\" and \"" +
                                selection.groups[matching[1]].name + "\"; it joins the first");
            HostDevice &device = groups[matching.front()];
            device.default_name = group.name;
            device.interfaces.push_back(entry);
            continue;
        }
        singles.push_back({clipped_name(link.name), 0, {entry}});
    }
    std::vector<HostDevice> ordered;
    for (auto &[parent, device] : by_parent)
        ordered.push_back(std::move(device));
    for (HostDevice &device : groups)
        if (!device.interfaces.empty())
            ordered.push_back(std::move(device));
    for (HostDevice &device : singles)
        ordered.push_back(std::move(device));

    HostInventory inventory;
    inventory.skipped = std::move(notes);
    std::set<uint64_t> used = taken;
    for (HostDevice &device : ordered) {
        device.serial = serial_of(device.interfaces);
        if (!used.insert(device.serial).second) {
            inventory.skipped.push_back("device \"" + device.default_name + "\" (interface " +
                                        device.interfaces.front().link.name + ") not served: serial number " +
                                        std::to_string(device.serial) + " is taken");
            continue;
        }
        inventory.devices.push_back(std::move(device));
    }
    return inventory;
}

uint64_t listing_of(const HostDevice &device)
{
    // Index, name and order all count: a rename, a new index or an added interface alters the text
    // hashed.
    std::string text;
    for (const HostInterface &entry : device.interfaces)
        text += std::to_string(entry.link.index) + "/" + entry.link.name + "\n";
    return hash48(text);
}
