#include "commands.h"

#include <chrono>
#include <iostream>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "can_output.h"
#include "can_setting.h"
#include "cli_error.h"
#include "json_output.h"
#include "library_calls.h"
#include "mode_setting.h"
#include "name_argument.h"
#include "t1_output.h"
#include "table_output.h"
#include "watch_command.h"
#include "tidewell/code_texts.h"
#include "tidewell/detail_model.h"
#include "tidewell/interface_types.h"
#include "tidewell/plca_arguments.h"

using json = OutputJson;

namespace {

json optional_index(const std::optional<uint16_t> &index)
{
    // A missing index becomes null instead of dropping the key, so the object has the same fields
    // for devices and interfaces.
    return index ? json(*index) : json(nullptr);
}

void print_json(std::ostream &out, const json &value)
{
    out << value.dump(2) << '\n';
}

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

void run_list(const CommandLine &cl, std::ostream &out)
{
    LibraryCalls library;
    library.use_snapshot();
    const std::vector<DeviceSummary> devices = library.listing(true);
    if (cl.json)
        print_json(out, listing_json(devices));
    else
        out << listing_table(devices);
}

void run_show(const CommandLine &cl, const Address &address, std::ostream &out)
{
    LibraryCalls library;
    library.use_snapshot();
    const ResolvedAddress target = library.resolve(address);
    if (target.interface_) {
        const uint16_t interface_ = *target.interface_;
        const std::string name = library.interface_name(target.device, interface_);
        const InterfaceDetails details = library.interface_details(target.device, interface_);
        std::vector<DetailRow> rows = interface_detail_rows(details);
        json object = interface_json(name, details);
        object["can"] = nullptr;
        if (is_can_type(details.type)) {
            if (const std::optional<CanSummary> can = library.can_summary(target.device, interface_)) {
                const std::vector<DetailRow> can_details = can_detail_rows(details.type, can->settings, can->state);
                rows.insert(rows.end(), can_details.begin(), can_details.end());
                object["can"] = can_json(can->settings, can->state);
            } else {
                rows.push_back(can_needs_newer_service_row());
            }
        }
        if (is_ethernet_type(details.type)) {
            const std::optional<EthDiagnostics> diagnostics =
                library.eth_diagnostics_if_any(target.device, interface_);
            const EthDiagnostics shown = diagnostics.value_or(EthDiagnostics{});
            const std::vector<DetailRow> diagnostic_details = diagnostics_rows(shown);
            rows.insert(rows.end(), diagnostic_details.begin(), diagnostic_details.end());
            object["sqi"] = sqi_json(shown.sqi);
            object["link_down_reason"] = link_down_json(shown.link_down);
            object["link_down_count"] =
                shown.link_down_count ? json(*shown.link_down_count) : json(nullptr);
            const std::optional<PlcaReading> plca = details.type == TW_INTERFACE_T1S
                                                        ? library.plca_if_any(target.device, interface_)
                                                        : std::nullopt;
            if (plca) {
                const std::vector<DetailRow> plca_details = plca_rows(*plca);
                rows.insert(rows.end(), plca_details.begin(), plca_details.end());
            }
            object["plca"] = plca_json(plca);
        }
        if (cl.json)
            print_json(out, object);
        else
            out << detail_table(rows);
    } else {
        const std::string name = library.device_name(target.device);
        const DeviceDetails details = library.device_details(target.device);
        if (cl.json)
            print_json(out, device_json(name, details));
        else
            out << detail_table(device_detail_rows(details));
    }
}

void run_can_restart(const CommandLine &cl, const Address &address, std::ostream &out)
{
    LibraryCalls library;
    const ResolvedAddress target = library.resolve(address);
    library.restart_can(target.device, *target.interface_);
    if (cl.json)
        print_json(out, {{"device", target.device}, {"interface", optional_index(target.interface_)}, {"restarted", true}});
    else
        out << "The CAN controller of " << address_text(target.device, target.interface_) << " restarted.\n";
}

void run_identify(const CommandLine &cl, const Address &address, std::ostream &out)
{
    LibraryCalls library;
    const ResolvedAddress target = library.resolve(address);
    if (target.interface_)
        library.identify_interface(target.device, *target.interface_);
    else
        library.identify_device(target.device);
    // Built from the resolved indices, so the message shows the index even when the address was a
    // name or a serial number.
    const std::string where = address_text(target.device, target.interface_);
    if (cl.json)
        print_json(out, {{"device", target.device},
                         {"interface", optional_index(target.interface_)},
                         {"identified", true}});
    else
        out << (target.interface_ ? "Interface " : "Device ") << where << " identifies itself.\n";
}

void run_rename(const CommandLine &cl, const Address &address, std::ostream &out)
{
    LibraryCalls library;
    const ResolvedAddress target = library.resolve(address);
    std::string previous;
    if (target.interface_) {
        // The old name has to be read before the write, as the library returns only the current
        // one afterwards.
        previous = library.interface_name(target.device, *target.interface_);
        library.set_interface_name(target.device, *target.interface_, cl.name);
    } else {
        previous = library.device_name(target.device);
        library.set_device_name(target.device, cl.name);
    }
    if (cl.json)
        print_json(out, {{"device", target.device},
                         {"interface", optional_index(target.interface_)},
                         {"previous_name", previous},
                         {"name", cl.name}});
    else
        out << "Renamed " << address_text(target.device, target.interface_) << " from "
            << quoted(previous) << " to " << quoted(cl.name) << ".\n";
}

struct KindedInterface {
    uint16_t device;
    uint16_t interface_;
    Ttw_interface_type type;
};

// The interface an address names, when its type is of the kind a command
// applies to; a usage error saying what applies where otherwise.
KindedInterface interface_of_kind(LibraryCalls &library, const Address &address, bool (*of_kind)(Ttw_interface_type),
                                  const char *applies_to)
{
    const ResolvedAddress target = library.resolve(address);
    const KindedInterface found{target.device, *target.interface_,
                                library.interface_status(target.device, *target.interface_).type_};
    if (!of_kind(found.type))
        throw usage_error("interface " + address_text(found.device, found.interface_) + " is " +
                          tw_interface_type_to_str(found.type).toStdString() + ": " + applies_to);
    return found;
}

void run_set_modes(const CommandLine &cl, const Address &address, uint16_t word, std::ostream &out)
{
    LibraryCalls library;
    const auto [device, interface_, type] =
        interface_of_kind(library, address, is_ethernet_type, "link modes apply to Ethernet interfaces only");
    library.set_modes(device, interface_, word);
    const uint16_t configured = library.configured_modes(device, interface_);

    if (cl.json) {
        print_json(out, {{"device", device},
                         {"interface", interface_},
                         {"requested", configured_modes_json(word)},
                         {"configured_modes", configured_modes_json(configured)}});
        return;
    }
    const auto setting = mode_word_to_setting(configured);
    out << detail_table({configured_modes_row(configured),
                         {QStringLiteral("Mode setting"),
                          setting ? QString::fromStdString(*setting) : QStringLiteral("(none)")}});
}

void run_set_can(const CommandLine &cl, const Address &address, const CanSettingRequest &request, std::ostream &out)
{
    LibraryCalls library;
    const auto [device, interface_, type] = interface_of_kind(
        library, address, is_can_type, "CAN settings apply to CAN, CAN FD and CAN XL interfaces only");
    const CanSettings wanted = settings_to_send(request, library.can_settings_if_any(device, interface_));
    library.set_can_settings(device, interface_, wanted);
    const CanSettings in_force = library.can_settings(device, interface_);
    // A controller that can only come near what was asked runs that: the bus's
    // other nodes must be told.
    if (const std::string difference = can_run_difference(request, in_force); !difference.empty())
        std::cerr << "pellionctl: warning: the controller runs " << difference << "\n";
    if (cl.json) {
        print_json(out, {{"device", device},
                         {"interface", interface_},
                         {"can", can_json(in_force, library.can_bus_state(device, interface_))}});
        return;
    }
    out << detail_table(can_setting_rows(type, in_force));
}

// Longest a cable test may take before pellionctl stops waiting (a PHY's own
// test takes seconds; this only keeps a stuck one from hanging a script).
constexpr std::chrono::seconds kCableTestPatience{60};
constexpr std::chrono::milliseconds kCableTestPoll{200};

void run_cable_test(const CommandLine &cl, const Address &address, std::ostream &out)
{
    LibraryCalls library;
    const auto [device, interface_, type] =
        interface_of_kind(library, address, is_ethernet_type, "cable tests apply to Ethernet interfaces only");
    library.start_cable_test(device, interface_);
    if (isatty(STDERR_FILENO))
        std::cerr << "Testing the cable of " << address_text(device, interface_)
                  << " (the link is down meanwhile)...\n";
    const auto give_up = std::chrono::steady_clock::now() + kCableTestPatience;
    CableTestReport report = library.cable_test_result(device, interface_);
    while (report.state != CableTestState::done) {
        if (std::chrono::steady_clock::now() >= give_up)
            throw CliError(ExitCode::Refused, "the cable test of " + address_text(device, interface_) +
                                                  " did not finish within " +
                                                  std::to_string(kCableTestPatience.count()) + " s");
        std::this_thread::sleep_for(kCableTestPoll);
        report = library.cable_test_result(device, interface_);
    }
    if (cl.json) {
        print_json(out, {{"device", device}, {"interface", interface_}, {"pairs", cable_pairs_json(report)}});
        return;
    }
    out << detail_table(cable_test_rows(report));
}

void run_set_plca(const CommandLine &cl, const Address &address, const PlcaChange &change, std::ostream &out)
{
    LibraryCalls library;
    const ResolvedAddress target = library.resolve(address);
    const uint16_t device = target.device;
    const uint16_t interface_ = *target.interface_;
    // A port without PLCA refuses the read with its reason: exit 4.
    const PlcaReading in_force = library.plca(device, interface_);
    library.set_plca(device, interface_, apply_plca_change(in_force.settings, change));
    const PlcaReading now = library.plca(device, interface_);
    if (cl.json) {
        print_json(out, {{"device", device}, {"interface", interface_}, {"plca", plca_json(now)}});
        return;
    }
    out << detail_table(plca_rows(now));
}

PlcaChange parse_plca_words(const std::vector<std::string> &words)
{
    const std::vector<std::string_view> views(words.begin(), words.end());
    std::string error;
    const std::optional<PlcaChange> change = parse_plca_arguments(views, error);
    if (!change)
        throw usage_error(error);
    return *change;
}

} // namespace

void run_command(const CommandLine &cl, std::ostream &out)
{
    if (cl.command == "list") {
        run_list(cl, out);
        return;
    }
    if (cl.command == "watch") {
        run_watch({cl.address.empty() ? std::nullopt : std::optional(parse_address(cl.address)),
                   cl.interval_seconds, cl.json},
                  out, std::cerr);
        return;
    }

    // Every argument is checked before the first library call.
    const Address address = parse_address(cl.address);
    if (cl.command == "show") {
        run_show(cl, address, out);
    } else if (cl.command == "identify") {
        run_identify(cl, address, out);
    } else if (cl.command == "rename") {
        check_name_argument(cl.name);
        run_rename(cl, address, out);
    } else if (cl.command == "set-modes") {
        if (!address.interface_)
            throw usage_error("set-modes needs an interface: DEVICE/INTERFACE, e.g. 0/1");
        const uint16_t word = link_mode_word(parse_mode_setting(cl.mode_words));
        run_set_modes(cl, address, word, out);
    } else if (cl.command == "set-can") {
        if (!address.interface_)
            throw usage_error("set-can needs an interface: DEVICE/INTERFACE, e.g. 1/2");
        run_set_can(cl, address, parse_can_setting(cl.can_words), out);
    } else if (cl.command == "can-restart") {
        if (!address.interface_)
            throw usage_error("can-restart needs an interface: DEVICE/INTERFACE, e.g. 1/2");
        run_can_restart(cl, address, out);
    } else if (cl.command == "cable-test") {
        if (!address.interface_)
            throw usage_error("cable-test needs an interface: DEVICE/INTERFACE, e.g. 0/1");
        run_cable_test(cl, address, out);
    } else if (cl.command == "set-plca") {
        if (!address.interface_)
            throw usage_error("set-plca needs an interface: DEVICE/INTERFACE, e.g. 3/1");
        run_set_plca(cl, address, parse_plca_words(cl.plca_words), out);
    } else {
        throw usage_error("unknown command \"" + cl.command + "\"");
    }
}
