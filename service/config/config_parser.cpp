#include "config/config_parser.h"

#include <cstring>
#include <set>

#include "base/service_log.h"
#include "base/toml_reading.h"
#include "base/whole_file.h"
#include "config/fault_config.h"
#include "config/host_config.h"
#include "devices/sim_port_rule.h"
#include "tidewell/forced_role_rule.h"
#include "tidewell/can_settings.h"
#include "tidewell/interface_types.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"
#include "tidewell/utf8.h"

namespace {

// The position of a name is its Ttw_interface_type value, since interface_type_from_name casts the
// index: "CAN" at index 3 becomes value 3. The order must therefore match the enum, and a new type
// needs its name at the matching place.
constexpr std::string_view kTypeNames[] = {"T1", "T1S", "T", "CAN", "CAN_FD", "CAN_XL", "LIN"};

// The lower bound 0 means the cast to unsigned cannot change the value. TOML integers are signed
// 64-bit, so INT64_MAX is the largest limit a caller can pass, and callers that narrow the result
// pass the limit of their own type.
uint64_t read_unsigned(const toml::node &node, std::string_view key, int64_t max)
{
    return static_cast<uint64_t>(read_integer(node, key, 0, max));
}

std::string read_name(const toml::node &node, std::string_view key)
{
    std::string name = read_string(node, key);
    // Neither failing case has a break: fail_at leaves by exception, so a name that is too long
    // does not run on into the default message, which covers the other refusals of check_name.
    switch (check_name(name)) {
    case TW_STATUS_SUCCESS: return name;
    case TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT:
        fail_at(node, "\"" + std::string(key) + "\" is longer than " + std::to_string(kMaxNameBytes) + " bytes");
    default:
        fail_at(node, "\"" + std::string(key) + "\" must be 1 to " + std::to_string(kMaxNameBytes) +
                          " characters without control characters");
    }
}

// partner = { mode = <word>, serial = <number> }: a simulated far end of the
// interface's own type; serial (default 0) breaks role ties.
LinkPartner read_partner(const toml::node &node, Ttw_interface_type type, const std::string &type_name)
{
    const auto *table = node.as_table();
    if (!table)
        fail_at(node, "\"partner\" must be a table like { mode = 0x0786, serial = 100 }");
    if (!is_ethernet_type(type))
        fail_at(node, "a " + type_name + " interface cannot have a link partner");
    reject_unknown_keys(*table, {"mode", "serial"}, "a link partner");
    LinkPartner partner;
    const toml::node &mode_node = required(*table, "mode", "a link partner");
    partner.mode = static_cast<uint16_t>(read_unsigned(mode_node, "mode", 0xFFFF));
    if (check_mode_word(type, partner.mode) != TW_STATUS_SUCCESS)
        fail_at(mode_node, "mode word " + hex_word(partner.mode) + " is not valid for a " + type_name + " interface");
    if (const toml::node *serial_node = table->get("serial"))
        partner.serial = read_unsigned(*serial_node, "serial", INT64_MAX);
    return partner;
}

// A sample point written as a fraction (0.875), in 1/1000.
uint16_t read_sample_point(const toml::node &node, std::string_view key)
{
    const auto *value = node.as_floating_point();
    // as_floating_point gives null for an integer, so 1 is refused like any other value that is
    // not a float. The negated range also refuses nan, for which both comparisons are false.
    if (!value || !(value->get() > 0.0 && value->get() < 1.0))
        fail_at(node, "\"" + std::string(key) + "\" must be a fraction between 0 and 1, e.g. 0.875");
    // Adding 0.5 before the cast rounds to the nearest step: 0.875 gives 875.5 and so 875. Without
    // it, a product just below a whole number would lose a full step.
    const auto permille = static_cast<uint16_t>(value->get() * 1000.0 + 0.5);
    // Rounding can reach the ends although the fraction lies strictly inside: 0.0004 becomes 0 and
    // 0.9996 becomes 1000.
    if (permille == 0 || permille >= 1000)
        fail_at(node, "\"" + std::string(key) + "\" must be a fraction between 0.001 and 0.999");
    return permille;
}

// can = { bitrate = 500000, sample_point = 0.875, data_bitrate = 2000000,
//         data_sample_point = 0.75, restart_ms = 100 }: all but bitrate optional.
CanSettings read_can_settings(const toml::node &node, Ttw_interface_type type, const std::string &type_name)
{
    const auto *table = node.as_table();
    if (!table)
        fail_at(node, "\"can\" must be a table like { bitrate = 500000, sample_point = 0.875 }");
    if (!is_can_type(type))
        fail_at(node, "a " + type_name + " interface has no CAN settings");
    reject_unknown_keys(*table, {"bitrate", "sample_point", "data_bitrate", "data_sample_point", "restart_ms"},
                        "the CAN settings");
    CanSettings settings;
    settings.bitrate = static_cast<uint32_t>(read_unsigned(required(*table, "bitrate", "the CAN settings"), "bitrate",
                                                           UINT32_MAX));
    if (const toml::node *value = table->get("sample_point"))
        settings.sample_point = read_sample_point(*value, "sample_point");
    if (const toml::node *value = table->get("data_bitrate"))
        settings.data_bitrate = static_cast<uint32_t>(read_unsigned(*value, "data_bitrate", UINT32_MAX));
    if (const toml::node *value = table->get("data_sample_point"))
        settings.data_sample_point = read_sample_point(*value, "data_sample_point");
    if (const toml::node *value = table->get("restart_ms"))
        settings.restart_ms = static_cast<uint32_t>(read_unsigned(*value, "restart_ms", UINT32_MAX));
    if (check_can_settings(type, settings) != TW_STATUS_SUCCESS)
        fail_at(node, "CAN settings not valid for a " + type_name + " interface: " +
                          can_settings_refusal_reason(type, settings));
    return settings_in_force(settings);
}

// cable_fault = { kind = "open", distance_m = 12.5 }
CableFault read_cable_fault(const toml::node &node)
{
    const auto *table = node.as_table();
    if (!table)
        fail_at(node, "\"cable_fault\" must be a table like { kind = \"open\", distance_m = 12.5 }");
    reject_unknown_keys(*table, {"kind", "distance_m"}, "a cable fault");
    const toml::node &kind_node = required(*table, "kind", "a cable fault");
    const std::string kind = read_string(kind_node, "kind");
    const std::optional<CableTestResult> result = cable_test_result_of_word(kind);
    if (!result || *result == CableTestResult::ok || *result == CableTestResult::unknown)
        fail_at(kind_node, "cable fault kind \"" + printable_name(kind) +
                               "\" is not one of open, short, cross-short, impedance-mismatch");
    CableFault fault{*result, std::nullopt};
    if (const toml::node *distance = table->get("distance_m")) {
        const std::optional<double> metres = distance->value<double>();
        if (!metres || !(*metres >= 0.0 && *metres <= 1000.0))
            fail_at(*distance, "\"distance_m\" must be a number of metres from 0 to 1000");
        fault.distance_cm = static_cast<uint32_t>(*metres * 100.0 + 0.5);
    }
    return fault;
}

// plca = { enabled = true, node_id = 1, node_count = 8, ... }: keys left out keep their defaults.
PlcaSettings read_plca(const toml::node &node, Ttw_interface_type type)
{
    const auto *table = node.as_table();
    if (!table)
        fail_at(node, "\"plca\" must be a table like { enabled = true, node_id = 1 }");
    if (type != TW_INTERFACE_T1S)
        fail_at(node, plca_absence_reason(PlcaAbsence::not_t1s));
    reject_unknown_keys(*table, {"enabled", "node_id", "node_count", "to_timer", "burst_count", "burst_timer"},
                        "the PLCA settings");
    PlcaSettings settings;
    if (const toml::node *enabled = table->get("enabled")) {
        if (!enabled->is_boolean())
            fail_at(*enabled, "\"enabled\" must be true or false");
        settings.enabled = enabled->as_boolean()->get();
    }
    const auto number = [table](std::string_view key, uint32_t &value) {
        if (const toml::node *found = table->get(key))
            value = static_cast<uint32_t>(read_unsigned(*found, key, UINT32_MAX));
    };
    number("node_id", settings.node_id);
    number("node_count", settings.node_count);
    number("to_timer", settings.to_timer);
    number("burst_count", settings.burst_count);
    number("burst_timer", settings.burst_timer);
    if (const PlcaVerdict verdict = check_plca_settings(settings); !verdict.accepted())
        fail_at(node, "PLCA settings not valid: " + verdict.reason);
    return settings;
}

SimInterface read_interface(const toml::table &table)
{
    reject_unknown_keys(table, {"name", "type", "mode", "autonegotiation", "partner", "can", "sqi", "cable_fault", "plca"},
                        "an interface");
    SimInterface port;
    port.name = read_name(required(table, "name", "an interface"), "name");
    const toml::node &type_node = required(table, "type", "an interface");
    const std::string type_name = read_string(type_node, "type");
    if (!interface_type_from_name(type_name, port.type))
        fail_at(type_node, "interface type \"" + type_name + "\" is not one of T1, T1S, T, CAN, CAN_FD, CAN_XL, LIN");
    port.configured_mode = default_mode_word(port.type);
    if (const toml::node *aneg_node = table.get("autonegotiation")) {
        if (!is_ethernet_type(port.type))
            fail_at(*aneg_node, "\"autonegotiation\" is for Ethernet interfaces, not " + type_name);
        port.autonegotiation = read_bool(*aneg_node, "autonegotiation");
        if (!port.autonegotiation)
            port.configured_mode = default_word_without_aneg(fixed_speed_bit(port.type));
    }
    if (const toml::node *mode_node = table.get("mode")) {
        const auto mode = static_cast<uint16_t>(read_unsigned(*mode_node, "mode", 0xFFFF));
        if (check_mode_word(port.type, mode) != TW_STATUS_SUCCESS)
            fail_at(*mode_node, "mode word " + hex_word(mode) + " is not valid for a " + type_name + " interface");
        if (const std::string why = capability_refusal_reason(port, mode); !why.empty())
            fail_at(*mode_node, "mode word " + hex_word(mode) + " is not valid here: " + why);
        port.configured_mode = mode;
    }
    if (const toml::node *partner_node = table.get("partner"))
        port.partner = read_partner(*partner_node, port.type, type_name);
    port.can = default_can_settings(port.type);
    if (const toml::node *can_node = table.get("can"))
        port.can = read_can_settings(*can_node, port.type, type_name);
    if (const toml::node *sqi_node = table.get("sqi")) {
        if (!is_ethernet_type(port.type))
            fail_at(*sqi_node, "a " + type_name + " interface has no SQI");
        port.sqi = static_cast<uint32_t>(read_unsigned(*sqi_node, "sqi", 7));
    }
    if (const toml::node *fault_node = table.get("cable_fault")) {
        if (!is_ethernet_type(port.type))
            fail_at(*fault_node, "a " + type_name + " interface has no cable to test");
        port.cable_fault = read_cable_fault(*fault_node);
    }
    if (const toml::node *plca_node = table.get("plca"))
        port.plca = read_plca(*plca_node, port.type);
    return port;
}

// The order of the "interface" entries matters, as cables and buses name an interface by its
// position, counted from 0. A device without such entries is accepted and has no interfaces.
SimDevice read_device(const toml::table &table)
{
    reject_unknown_keys(table, {"name", "serial", "firmware_version", "firmware_ean", "hardware_ean", "interface"},
                        "a device");
    SimDevice device;
    device.name = read_name(required(table, "name", "a device"), "name");
    device.serial = read_unsigned(required(table, "serial", "a device"), "serial", INT64_MAX);
    const toml::node &version_node = required(table, "firmware_version", "a device");
    device.firmware_version = read_string(version_node, "firmware_version");
    if (device.firmware_version.empty() || device.firmware_version.size() > 255 || !is_valid_utf8(device.firmware_version))
        fail_at(version_node, "\"firmware_version\" must be 1 to 255 bytes of UTF-8");
    device.firmware_ean = read_unsigned(required(table, "firmware_ean", "a device"), "firmware_ean", INT64_MAX);
    device.hardware_ean = read_unsigned(required(table, "hardware_ean", "a device"), "hardware_ean", INT64_MAX);
    if (const toml::node *interfaces = table.get("interface")) {
        for (const toml::node &entry : read_table_array(*interfaces, "device.interface"))
            device.interfaces.push_back(read_interface(*entry.as_table()));
        if (device.interfaces.size() > 0xFFFF)
            fail_at(*interfaces, "a device has at most 65535 interfaces");
    }
    return device;
}

// { serial = 123, interface = 0 }: an interface of a configured device; `what`
// names the entry in messages ("cable end \"a\"", "bus member").
InterfaceRef read_interface_ref(const toml::node &node, const DeviceSet &devices, const std::string &what)
{
    const auto *table = node.as_table();
    if (!table)
        fail_at(node, what + " must be a table like { serial = 123, interface = 0 }");
    reject_unknown_keys(*table, {"serial", "interface"}, "a " + what);
    const uint64_t serial = read_unsigned(required(*table, "serial", "a " + what), "serial", INT64_MAX);
    const size_t index = read_unsigned(required(*table, "interface", "a " + what), "interface", 0xFFFF);
    // The result holds positions, not the serial number: with devices of serials 100 and 200, {
    // serial = 200, interface = 0 } gives {1, 0}. Such references stay right only while no device
    // or interface changes its place. The first match is the only one, because read_config refuses
    // repeated serial numbers before it reads cables and buses.
    for (size_t d = 0; d < devices.size(); ++d) {
        if (devices[d].serial != serial)
            continue;
        if (index >= devices[d].interfaces.size())
            fail_at(node, "device " + std::to_string(serial) + " has no interface " + std::to_string(index));
        return InterfaceRef{d, index};
    }
    fail_at(node, "no device has the serial number " + std::to_string(serial));
}

InterfaceRef read_cable_end(const toml::node &node, const DeviceSet &devices, std::string_view key)
{
    const InterfaceRef end = read_interface_ref(node, devices, "cable end \"" + std::string(key) + "\"");
    if (!is_ethernet_type(devices[end.device].interfaces[end.interface_].type))
        fail_at(node, "interface " + std::to_string(end.interface_) + " of device " +
                          std::to_string(devices[end.device].serial) + " is not Ethernet and cannot be cabled");
    return end;
}

// [[can_bus]] name = "...", members = [ { serial = ..., interface = ... }, ... ]
void read_can_bus(const toml::table &table, DeviceSet &devices, std::set<std::string> &bus_names)
{
    reject_unknown_keys(table, {"name", "members"}, "a CAN bus");
    const std::string name = read_name(required(table, "name", "a CAN bus"), "name");
    if (!bus_names.insert(name).second)
        fail_at(table, "the CAN bus name \"" + name + "\" is used twice");
    const toml::node &members_node = required(table, "members", "a CAN bus");
    const auto *members = members_node.as_array();
    if (!members || members->empty())
        fail_at(members_node, "\"members\" must be a list of { serial = ..., interface = ... }");
    for (const toml::node &entry : *members) {
        const InterfaceRef member = read_interface_ref(entry, devices, "bus member");
        SimInterface &port = devices[member.device].interfaces[member.interface_];
        const std::string label =
            "interface " + std::to_string(member.interface_) + " of device " + std::to_string(devices[member.device].serial);
        if (!is_can_type(port.type))
            fail_at(entry, label + " is not CAN and cannot be on a CAN bus");
        // can_bus is set as the list is walked, so this catches an interface on an earlier bus and
        // also one listed twice in the same bus, where the message names the bus being read.
        if (port.can_bus)
            fail_at(entry, label + " is on the CAN bus \"" + *port.can_bus + "\" already");
        port.can_bus = name;
    }
}

// [[t1s_segment]] name = "...", members = [ { serial = ..., interface = ... }, ... ]
void read_t1s_segment(const toml::table &table, DeviceSet &devices, std::set<std::string> &segment_names)
{
    reject_unknown_keys(table, {"name", "members"}, "a 10BASE-T1S segment");
    const std::string name = read_name(required(table, "name", "a 10BASE-T1S segment"), "name");
    if (!segment_names.insert(name).second)
        fail_at(table, "the segment name \"" + name + "\" is used twice");
    const toml::node &members_node = required(table, "members", "a 10BASE-T1S segment");
    const auto *members = members_node.as_array();
    if (!members || members->empty())
        fail_at(members_node, "\"members\" must be a list of { serial = ..., interface = ... }");
    for (const toml::node &entry : *members) {
        const InterfaceRef member = read_interface_ref(entry, devices, "segment member");
        SimInterface &port = devices[member.device].interfaces[member.interface_];
        const std::string label =
            "interface " + std::to_string(member.interface_) + " of device " + std::to_string(devices[member.device].serial);
        if (port.type != TW_INTERFACE_T1S)
            fail_at(entry, label + " is not 10BASE-T1S and cannot be on a segment");
        if (port.t1s_segment)
            fail_at(entry, label + " is on the segment \"" + *port.t1s_segment + "\" already");
        if (port.cable || port.partner)
            fail_at(entry, label + " has a cable or link partner and cannot be on a segment too");
        port.t1s_segment = name;
    }
}

void read_cable(const toml::table &table, DeviceSet &devices)
{
    reject_unknown_keys(table, {"a", "b"}, "a cable");
    const InterfaceRef a = read_cable_end(required(table, "a", "a cable"), devices, "a");
    const InterfaceRef b = read_cable_end(required(table, "b", "a cable"), devices, "b");
    if (a == b)
        fail_at(table, "a cable cannot connect an interface to itself");
    SimInterface &end_a = devices[a.device].interfaces[a.interface_];
    SimInterface &end_b = devices[b.device].interfaces[b.interface_];
    // Both ends are tested before either is written. Partners are already known here, as
    // read_config reads the devices first, so a cable to an interface with a simulated partner is
    // refused.
    if (end_a.cable || end_b.cable || end_a.partner || end_b.partner)
        fail_at(table, "an interface can have only one cable or link partner");
    // Each end stores the other, so a cable can be followed from both sides. A cable from {0, 1}
    // to {2, 0} puts {2, 0} on the first and {0, 1} on the second.
    end_a.cable = b;
    end_b.cable = a;
}

DeviceSet read_config(const toml::table &root)
{
    reject_unknown_keys(root, {"device", "cable", "can_bus", "t1s_segment", "faults", "host"}, "the configuration");
    DeviceSet devices;
    if (const toml::node *entries = root.get("device")) {
        std::set<uint64_t> serials;
        for (const toml::node &entry : read_table_array(*entries, "device")) {
            devices.push_back(read_device(*entry.as_table()));
            if (!serials.insert(devices.back().serial).second)
                fail_at(entry, "the serial number " + std::to_string(devices.back().serial) + " is used twice");
        }
        if (devices.size() > 0xFFFF)
            fail_at(*entries, "at most 65535 devices");
    }
    if (const toml::node *cables = root.get("cable")) {
        for (const toml::node &entry : read_table_array(*cables, "cable"))
            read_cable(*entry.as_table(), devices);
    }
    if (const toml::node *buses = root.get("can_bus")) {
        std::set<std::string> bus_names;
        for (const toml::node &entry : read_table_array(*buses, "can_bus"))
            read_can_bus(*entry.as_table(), devices, bus_names);
    }
    // After the cables, so a member with a cable is refused.
    if (const toml::node *segments = root.get("t1s_segment")) {
        std::set<std::string> segment_names;
        for (const toml::node &entry : read_table_array(*segments, "t1s_segment"))
            read_t1s_segment(*entry.as_table(), devices, segment_names);
    }
    return devices;
}

} // namespace

// The type is written only on a match; an unknown name leaves it as it was. The comparison is
// exact, so "can" does not match "CAN".
bool interface_type_from_name(std::string_view name, Ttw_interface_type &type)
{
    for (size_t i = 0; i < std::size(kTypeNames); ++i) {
        if (kTypeNames[i] == name) {
            type = static_cast<Ttw_interface_type>(i);
            return true;
        }
    }
    return false;
}

ConfigResult parse_config(std::string_view text, std::string_view file_name)
{
    ConfigResult result;
    try {
        const toml::table root = parse_toml(text, file_name);
        result.devices = read_config(root);
        if (const toml::node *faults = root.get("faults")) {
            if (!faults->is_table())
                fail_at(*faults, "\"faults\" must be a table ([faults])");
            result.faults = read_faults_table(*faults->as_table());
        }
        if (const toml::node *host = root.get("host"))
            result.host = read_host_table(*host);
    } catch (const TomlError &problem) {
        result.error = std::string(file_name) + ":" + std::to_string(problem.line()) + ": " + problem.what();
    }
    return result;
}

ConfigResult load_config_file(const std::string &path)
{
    std::string text;
    int error = 0;
    if (!read_whole_file(path, text, error)) {
        ConfigResult result;
        result.error = path + ": cannot read the configuration file: " + std::strerror(error);
        return result;
    }
    return parse_config(text, path);
}
