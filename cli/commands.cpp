#include "commands.h"

#include <nlohmann/json.hpp>

#include "cli_error.h"
#include "detail_rows.h"
#include "json_output.h"
#include "library_session.h"
#include "mode_setting.h"
#include "name_argument.h"
#include "table_output.h"
#include "tidewell/code_texts.h"

using json = OutputJson;

namespace {

json optional_index(const std::optional<uint16_t> &index)
{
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
    LibrarySession session;
    const std::vector<DeviceSummary> devices = session.listing(true);
    if (cl.json)
        print_json(out, listing_json(devices));
    else
        out << listing_table(devices);
}

void run_show(const CommandLine &cl, const Address &address, std::ostream &out)
{
    LibrarySession session;
    const ResolvedAddress target = session.resolve(address);
    if (target.interface_) {
        const InterfaceDetails details = session.interface_details(target.device, *target.interface_);
        if (cl.json)
            print_json(out, interface_json(details));
        else
            out << detail_table(interface_detail_rows(details));
    } else {
        const DeviceDetails details = session.device_details(target.device);
        if (cl.json)
            print_json(out, device_json(details));
        else
            out << detail_table(device_detail_rows(details));
    }
}

void run_identify(const CommandLine &cl, const Address &address, std::ostream &out)
{
    LibrarySession session;
    const ResolvedAddress target = session.resolve(address);
    if (target.interface_)
        session.identify_interface(target.device, *target.interface_);
    else
        session.identify_device(target.device);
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
    LibrarySession session;
    const ResolvedAddress target = session.resolve(address);
    std::string previous;
    if (target.interface_) {
        previous = session.interface_name(target.device, *target.interface_);
        session.set_interface_name(target.device, *target.interface_, cl.name);
    } else {
        previous = session.device_name(target.device);
        session.set_device_name(target.device, cl.name);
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

void run_set_modes(const CommandLine &cl, const Address &address, uint16_t word, std::ostream &out)
{
    LibrarySession session;
    const ResolvedAddress target = session.resolve(address);
    const uint16_t device = target.device;
    const uint16_t interface_ = *target.interface_;
    const Ttw_interface_type type = session.interface_status(device, interface_).type_;
    if (!tw_interface_type_is_ethernet(type))
        throw usage_error("interface " + address_text(device, interface_) + " is "
                          + tw_interface_type_to_str(type).toStdString()
                          + ": link modes apply to Ethernet interfaces only");
    session.set_modes(device, interface_, word);
    const uint16_t configured = session.configured_modes(device, interface_);

    if (cl.json) {
        print_json(out, {{"device", device},
                         {"interface", interface_},
                         {"requested", configured_modes_json(word)},
                         {"configured_modes", configured_modes_json(configured)}});
        return;
    }
    const auto setting = mode_word_to_setting(configured);
    out << detail_table({{"Configured mode(s)", tw_interface_link_mode_to_str(configured).toStdString()},
                         {"Mode setting", setting ? *setting : "(none)"}});
}

} // namespace

void run_command(const CommandLine &cl, std::ostream &out)
{
    if (cl.command == "list") {
        run_list(cl, out);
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
        const uint16_t word = mode_setting_word(parse_mode_setting(cl.mode_words));
        run_set_modes(cl, address, word, out);
    } else {
        throw usage_error("unknown command \"" + cl.command + "\"");
    }
}
