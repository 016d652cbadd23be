#include "library_calls.h"

#include <QString>

#include "address_resolution.h"
#include "cli_error.h"
#include "tidewell/can_calls.h"
#include "tidewell/t1_calls.h"
#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/interface_types.h"
#include "tidewell/last_refusal.h"
#include "tidewell/name_rules.h"
#include "tidewell/qstring_utf8.h"

void LibraryCalls::check(const char *library_function, Ttw_status status)
{
    ++calls_made_;
    if (status != TW_STATUS_SUCCESS)
        throw CliError::from_status(library_function, status, last_refusal_reason());
}

LibraryCalls::LibraryCalls()
{
    const Ttw_status status = tw_client_init();
    if (status != TW_STATUS_SUCCESS) {
        // A service that refuses this user says why (which users it serves);
        // over ssh: why the bench is out of reach.
        const std::string reason = last_refusal_reason();
        tw_client_shutdown();
        throw CliError::from_status("tw_client_init", status, reason);
    }
}

void LibraryCalls::use_snapshot()
{
    // Any failure here leaves the reads per item, and they report it themselves.
    tw_take_snapshot();
}

LibraryCalls::~LibraryCalls()
{
    tw_client_shutdown();
}

uint16_t LibraryCalls::device_count()
{
    if (!device_count_) {
        uint16_t count = 0;
        check("tw_scan_for_devices", tw_scan_for_devices(&count));
        device_count_ = count;
    }
    return *device_count_;
}

uint16_t LibraryCalls::interface_count(uint16_t device)
{
    uint16_t count = 0;
    check("tw_get_num_interfaces", tw_get_num_interfaces(device, &count));
    return count;
}

std::string LibraryCalls::device_name(uint16_t device)
{
    QString name;
    check("tw_get_device_name", tw_get_device_name_string(device, name));
    // Whatever a service sends, no control byte reaches the terminal.
    return printable_name(utf8_of(name));
}

std::string LibraryCalls::interface_name(uint16_t device, uint16_t interface_)
{
    QString name;
    check("tw_get_interface_name", tw_get_interface_name_string(device, interface_, name));
    return printable_name(utf8_of(name));
}

uint64_t LibraryCalls::serial_number(uint16_t device)
{
    uint64_t serial = 0;
    check("tw_get_serial_number", tw_get_serial_number(device, &serial));
    return serial;
}

Ttw_interface_status LibraryCalls::interface_status(uint16_t device, uint16_t interface_)
{
    Ttw_interface_status status{};
    check("tw_get_interface_status", tw_get_interface_status(device, interface_, &status));
    return status;
}

uint16_t LibraryCalls::configured_modes(uint16_t device, uint16_t interface_)
{
    uint16_t word = 0;
    check("tw_get_eth_interface_mode", tw_get_eth_interface_mode(device, interface_, &word));
    return word;
}

std::vector<DeviceSummary> LibraryCalls::listing(bool with_interfaces)
{
    std::vector<DeviceSummary> devices;
    const uint16_t count = device_count();
    for (uint16_t device = 0; device < count; ++device) {
        DeviceSummary summary;
        summary.index = device;
        summary.name = device_name(device);
        summary.serial = serial_number(device);
        if (with_interfaces) {
            const uint16_t interfaces = interface_count(device);
            for (uint16_t interface_ = 0; interface_ < interfaces; ++interface_) {
                const Ttw_interface_status status = interface_status(device, interface_);
                InterfaceSummary entry;
                entry.index = interface_;
                entry.name = interface_name(device, interface_);
                entry.type = status.type_;
                if (is_ethernet_type(status.type_)) {
                    entry.link_state = status.phy_interface.eth.link_state;
                    entry.link_mode = status.phy_interface.eth.link_mode;
                } else if (is_can_type(status.type_)) {
                    entry.can = can_summary(device, interface_);
                }
                summary.interfaces.push_back(std::move(entry));
            }
        }
        devices.push_back(std::move(summary));
    }
    return devices;
}

DeviceDetails LibraryCalls::device_details(uint16_t device)
{
    try {
        return read_device_details(device, IdentifyFirst::No);
    } catch (const DetailReadError &error) {
        throw CliError::from_status(error.libraryFunction(), error.status(), last_refusal_reason());
    }
}

InterfaceDetails LibraryCalls::interface_details(uint16_t device, uint16_t interface_)
{
    try {
        return read_interface_details(device, interface_);
    } catch (const DetailReadError &error) {
        throw CliError::from_status(error.libraryFunction(), error.status(), last_refusal_reason());
    }
}

ResolvedAddress LibraryCalls::resolve(const Address &address)
{
    ResolvedAddress resolved;
    if (address.device.kind == DeviceSelector::Kind::Index)
        resolved.device = resolve_device_index(address.device.index, device_count());
    else
        resolved.device = resolve_device_by_key(address.device, listing(false));

    if (!address.interface_)
        return resolved;
    const uint16_t count = interface_count(resolved.device);
    std::vector<InterfaceSummary> interfaces;
    if (address.interface_->kind == InterfaceSelector::Kind::Name) {
        for (uint16_t interface_ = 0; interface_ < count; ++interface_) {
            InterfaceSummary entry;
            entry.index = interface_;
            entry.name = interface_name(resolved.device, interface_);
            interfaces.push_back(std::move(entry));
        }
    }
    resolved.interface_ = resolve_interface(*address.interface_, resolved.device, count, interfaces);
    return resolved;
}

void LibraryCalls::identify_device(uint16_t device)
{
    check("tw_identify_device", tw_identify_device(device));
}

void LibraryCalls::restart_can(uint16_t device, uint16_t interface_)
{
    check("tw_restart_can", tw_restart_can(device, interface_));
}

void LibraryCalls::identify_interface(uint16_t device, uint16_t interface_)
{
    check("tw_identify_interface", tw_identify_interface(device, interface_));
}

void LibraryCalls::set_device_name(uint16_t device, const std::string &name)
{
    check("tw_set_device_name", tw_set_device_name_string(device, qstring_from_utf8(name)));
}

void LibraryCalls::set_interface_name(uint16_t device, uint16_t interface_,
                                        const std::string &name)
{
    check("tw_set_interface_name",
          tw_set_interface_name_string(device, interface_, qstring_from_utf8(name)));
}

void LibraryCalls::set_modes(uint16_t device, uint16_t interface_, uint16_t word)
{
    check("tw_set_eth_interface_mode", tw_set_eth_interface_mode(device, interface_, word));
}

CanSettings LibraryCalls::can_settings(uint16_t device, uint16_t interface_)
{
    CanSettings settings;
    check("tw_get_can_settings", read_can_settings(device, interface_, settings));
    return settings;
}

CanBusState LibraryCalls::can_bus_state(uint16_t device, uint16_t interface_)
{
    CanBusState state;
    check("tw_get_can_bus_state", read_can_bus_state(device, interface_, state));
    return state;
}

std::optional<CanSettings> LibraryCalls::can_settings_if_any(uint16_t device, uint16_t interface_)
{
    try {
        return can_settings(device, interface_);
    } catch (const CliError &error) {
        if (error.status() != TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE)
            throw;
        return std::nullopt;
    }
}

std::optional<CanSummary> LibraryCalls::can_summary(uint16_t device, uint16_t interface_)
{
    try {
        CanSummary summary;
        summary.state = can_bus_state(device, interface_);
        summary.settings = can_settings_if_any(device, interface_);
        return summary;
    } catch (const CliError &error) {
        if (error.status() != TW_STATUS_NOT_IMPLEMENTED)
            throw;
        return std::nullopt;
    }
}

namespace {

// Whether an add-on read that failed leaves its rows out: any refusal (the
// port or service has none to give, or the kernel refused the read), but not
// a service that is gone, which ends the command as any other call would.
bool absent(Ttw_status status)
{
    return status != TW_STATUS_SUCCESS && exit_code_for_status(status) != ExitCode::Unreachable;
}

} // namespace

std::optional<EthDiagnostics> LibraryCalls::eth_diagnostics_if_any(uint16_t device, uint16_t interface_)
{
    EthDiagnostics diagnostics;
    const Ttw_status status = read_eth_diagnostics(device, interface_, diagnostics);
    if (absent(status)) {
        ++calls_made_;
        return std::nullopt;
    }
    check("tw_get_eth_diagnostics", status);
    return diagnostics;
}

std::optional<PlcaReading> LibraryCalls::plca_if_any(uint16_t device, uint16_t interface_)
{
    PlcaReading reading;
    const Ttw_status status = read_plca(device, interface_, reading);
    if (absent(status)) {
        ++calls_made_;
        return std::nullopt;
    }
    check("tw_get_plca_settings", status);
    return reading;
}

PlcaReading LibraryCalls::plca(uint16_t device, uint16_t interface_)
{
    PlcaReading reading;
    check("tw_get_plca_settings", read_plca(device, interface_, reading));
    return reading;
}

CableTestReport LibraryCalls::cable_test_result(uint16_t device, uint16_t interface_)
{
    CableTestReport report;
    check("tw_get_cable_test_result", read_cable_test(device, interface_, report));
    return report;
}

void LibraryCalls::start_cable_test(uint16_t device, uint16_t interface_)
{
    check("tw_start_cable_test", ::start_cable_test(device, interface_));
}

void LibraryCalls::set_plca(uint16_t device, uint16_t interface_, const PlcaSettings &settings)
{
    check("tw_set_plca_settings", write_plca(device, interface_, settings));
}

void LibraryCalls::set_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings)
{
    check("tw_set_can_settings", write_can_settings(device, interface_, settings));
}
