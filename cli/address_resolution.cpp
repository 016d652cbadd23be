/*
 * Turns selectors into indices by comparing them with counts and listed records. An index needs
 * only a range check, while serial numbers and names are compared with every record, so that
 * duplicates are noticed instead of the first one winning. A single match is returned; no match
 * and several matches throw different kinds of CliError, the latter with the candidates spelled
 * out.
 */
#include "address_resolution.h"

#include <string>

#include "cli_error.h"

namespace {

std::string count_text(uint16_t count, const char *noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

} // namespace

uint16_t resolve_device_index(uint16_t index, uint16_t device_count)
{
    // Indices start at 0, so a count of 3 accepts 0, 1 and 2.
    if (index < device_count)
        return index;
    std::string message = "no device " + std::to_string(index) + ": the service lists "
                          + count_text(device_count, "device");
    // Without devices there is no range to show, and 0 - 1 would print as -1.
    if (device_count > 0)
        message += " (0 to " + std::to_string(device_count - 1) + ")";
    throw not_found_error(message);
}

uint16_t resolve_device_by_key(const DeviceSelector &selector,
                               const std::vector<DeviceSummary> &devices)
{
    const bool by_serial = selector.kind == DeviceSelector::Kind::Serial;
    // The pointers refer into the caller's vector and are used only within this call.
    std::vector<const DeviceSummary *> matches;
    for (const DeviceSummary &device : devices) {
        if (by_serial ? device.serial == selector.serial : device.name == selector.name)
            matches.push_back(&device);
    }
    const std::string what = by_serial ? "serial number " + std::to_string(selector.serial)
                                       : "name " + quoted(selector.name);
    if (matches.empty())
        throw not_found_error("no device with the " + what);
    if (matches.size() == 1)
        return matches.front()->index;

    std::string candidates;
    for (const DeviceSummary *device : matches) {
        if (!candidates.empty())
            candidates += ", ";
        candidates += std::to_string(device->index) + " (serial:" + std::to_string(device->serial)
                      + ")";
    }
    throw usage_error("the device " + what + " is ambiguous: it matches devices " + candidates
                      + "; address one by index or serial:N");
}

uint16_t resolve_interface(const InterfaceSelector &selector, uint16_t device,
                           uint16_t interface_count,
                           const std::vector<InterfaceSummary> &interfaces)
{
    const std::string on_device = " on device " + std::to_string(device);
    if (selector.kind == InterfaceSelector::Kind::Index) {
        // This path never reads the interfaces list, which is why that list may be incomplete
        // here.
        if (selector.index < interface_count)
            return selector.index;
        throw not_found_error("no interface " + std::to_string(selector.index) + on_device
                              + ": it has " + count_text(interface_count, "interface"));
    }

    std::vector<uint16_t> matches;
    for (const InterfaceSummary &interface_ : interfaces) {
        // The index stored in the record is collected, not the position in the vector, so the
        // order of the list does not matter.
        if (interface_.name == selector.name)
            matches.push_back(interface_.index);
    }
    if (matches.empty())
        throw not_found_error("no interface named " + quoted(selector.name) + on_device);
    if (matches.size() == 1)
        return matches.front();

    std::string candidates;
    for (uint16_t index : matches) {
        if (!candidates.empty())
            candidates += ", ";
        // Candidates are written as DEVICE/INTERFACE, e.g. "0/1, 0/3", a form that parse_address
        // accepts.
        candidates += std::to_string(device) + "/" + std::to_string(index);
    }
    throw usage_error("the interface name " + quoted(selector.name) + on_device
                      + " is ambiguous: it matches " + candidates + "; address one by index");
}
