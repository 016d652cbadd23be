// pellionctl: the scriptable companion of the window. Parses the command line,
// runs one command and turns its outcome into an exit code and, on failure,
// one line on stderr (and an error object on stdout with --json).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>

#include <CLI/CLI.hpp>

#include "cli_error.h"
#include "commands.h"
#include "json_output.h"
#include "remote_host.h"
#include "service_hint.h"
#include "service_sockets.h"
#include "text_wrap.h"

namespace {

const char *const footer = R"(ADDRESS: DEVICE or DEVICE/INTERFACE. DEVICE is an index (0), serial:N, or an
exact name; INTERFACE is an index or an exact name. Names with blanks need
quotes.

Exit codes: 0 ok, 1 internal error or output not written, 2 usage error,
3 not found, 4 refused by the library or device, 5 service unreachable.

The service is reached through $PELLION_SERVICE_SOCKET, else
$XDG_RUNTIME_DIR/pellion/service.sock, else /run/pellion/service.sock
(the system service) when only that one exists. A remote bench is reached over
ssh with -H ssh://[user@]host[:port][/socket] or a bench alias of
~/.config/pellion/benches.toml (also through $PELLION_HOST).)";

const char *const mode_help = R"(mode setting, either
  aneg speeds=LIST roles=LIST
    (at least one speed and one role, e.g. aneg speeds=100,1000 roles=leader)
  fixed SPEED ROLE
    (e.g. fixed 1000 leader)
SPEED is 10, 100 or 1000; ROLE is leader or follower.)";

const char *const json_help = "Print JSON for scripts instead of tables";

// Help lines fit a terminal of 80 columns.
constexpr size_t help_width = 80;
constexpr size_t help_name_width = 26;

// CLI11's formatter with every description, the footer included, wrapped.
class WrappingFormatter : public CLI::Formatter {
public:
    WrappingFormatter() { column_width(help_name_width); }

    std::string make_option_desc(const CLI::Option *option) const override
    {
        return wrap_text(option->get_description(), help_width - help_name_width);
    }
    std::string make_subcommand(const CLI::App *command) const override
    {
        std::stringstream out;
        CLI::detail::format_help(out, command->get_display_name(true),
                                 wrap_text(command->get_description(), help_width - help_name_width),
                                 help_name_width);
        return out.str();
    }
    std::string make_description(const CLI::App *app) const override
    {
        const std::string description = app->get_description();
        return description.empty() ? "" : wrap_text(description, help_width) + "\n";
    }
    std::string make_footer(const CLI::App *app) const override
    {
        const std::string footer = app->get_footer();
        return footer.empty() ? "" : wrap_text(footer, help_width) + "\n";
    }
};

const char *const can_help =
    "CAN setting, KEY=VALUE words: bitrate=N, sample-point=F, dbitrate=N (the CAN FD data phase; 0 turns it "
    "off), dsample-point=F, restart-ms=N (restart delay after bus-off; 0 never). N is in bit/s (500000, 500k, "
    "2M), F a fraction below 1 (0.875) or a percentage (87.5%). Every key left out keeps its value in force.";

// The one line on stderr that ends every failed run, with --json also the
// error object on stdout; returns the exit code.
int report_error(const CliError &error, bool json, const char *hint)
{
    if (json)
        std::cout << error_json(error).dump(2) << '\n';
    std::cerr << "pellionctl: " << error.what() << hint << '\n';
    return static_cast<int>(error.code());
}

// A command line the parser refused.
int report_usage_error(const std::string &message, bool json)
{
    return report_error(usage_error(message), json, " (see pellionctl --help)");
}

bool has_json_flag(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--")
            return false;
        if (argument == "--json" || argument == "-j")
            return true;
    }
    return false;
}

// "help" alone, or "help COMMAND": the help of pellionctl or of that command.
int print_help(const CLI::App &app, const std::string &topic, bool json)
{
    if (topic.empty()) {
        // app.help() would give the help of the command run, "help" itself.
        std::cout << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
        return static_cast<int>(ExitCode::Ok);
    }
    for (const CLI::App *command : app.get_subcommands({})) {
        if (command->get_name() == topic) {
            std::cout << command->help(app.get_name());
            return static_cast<int>(ExitCode::Ok);
        }
    }
    return report_usage_error("no command \"" + topic + "\"", json);
}

} // namespace

int main(int argc, char **argv)
{
    // A reader that went away must not end the run half-way: the command
    // finishes and closes its session, and the failed write is reported.
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"List, inspect and configure Norvane Pellion devices.", "pellionctl"};
    app.formatter(std::make_shared<WrappingFormatter>());
    app.footer(footer);
    app.require_subcommand(1, 1);
    // --json is accepted before or after the command.
    app.fallthrough();
    app.set_version_flag("-V,--version", "pellionctl " PELLION_VERSION);

    CommandLine cl;
    app.add_flag("-j,--json", cl.json, json_help);
    std::string host;
    app.add_option("-H,--host", host,
                   "Reach the service of a remote bench over ssh: ssh://[user@]host[:port][/socket/path] or a "
                   "bench alias (default: $PELLION_HOST, else the local service)");

    app.add_subcommand("list", "List every device with its interfaces");

    CLI::App *show = app.add_subcommand(
        "show", "Show a device's identity data or an interface's state, as the window's detail "
                "list does; the device is not asked to identify itself");
    show->add_option("ADDRESS", cl.address, "DEVICE or DEVICE/INTERFACE")->required();

    CLI::App *identify =
        app.add_subcommand("identify", "Make a device or one of its interfaces identify itself");
    identify->add_option("ADDRESS", cl.address, "DEVICE or DEVICE/INTERFACE")->required();

    CLI::App *rename = app.add_subcommand("rename", "Rename a device or an interface");
    rename->add_option("ADDRESS", cl.address, "DEVICE or DEVICE/INTERFACE")->required();
    rename->add_option("NAME", cl.name, "The new name (UTF-8; put -- before a name that starts "
                                        "with -)")
        ->required();

    CLI::App *set_modes = app.add_subcommand(
        "set-modes", "Set the Ethernet link modes of an interface, then print the configured modes");
    set_modes->add_option("ADDRESS", cl.address, "DEVICE/INTERFACE")->required();
    set_modes->add_option("MODE", cl.mode_words, mode_help)->required();

    CLI::App *set_can = app.add_subcommand(
        "set-can", "Set the bit timing of a CAN interface, then print the settings in force. The port "
                   "leaves the bus for a moment: programs using it see \"Network is down\" meanwhile");
    set_can->add_option("ADDRESS", cl.address, "DEVICE/INTERFACE")->required();
    set_can->add_option("SETTING", cl.can_words, can_help)->required();

    CLI::App *can_restart = app.add_subcommand(
        "can-restart", "Restart a bus-off CAN controller now (one without automatic restart stays off the "
                       "bus until then); refused for a controller that is not bus-off");
    can_restart->add_option("ADDRESS", cl.address, "DEVICE/INTERFACE")->required();

    CLI::App *cable_test = app.add_subcommand(
        "cable-test", "Run the PHY's cable test on an Ethernet interface, wait for it and print the result "
                      "per pair (ok, open, short, cross-short, impedance-mismatch, unknown, with the "
                      "fault's distance). The link is down while the test runs");
    cable_test->add_option("ADDRESS", cl.address, "DEVICE/INTERFACE")->required();

    CLI::App *set_plca = app.add_subcommand(
        "set-plca", "Set the PLCA settings of a 10BASE-T1S interface, then print the settings in force; "
                    "keys left out keep their value");
    set_plca->add_option("ADDRESS", cl.address, "DEVICE/INTERFACE")->required();
    set_plca->add_option("SETTING", cl.plca_words,
                         "on or off, then any of node-id=N (0 coordinator, 255 none), node-count=N, "
                         "to-timer=N, burst-count=N, burst-timer=N")
        ->required();

    CLI::App *watch = app.add_subcommand(
        "watch", "Print one line per change seen (devices and interfaces coming and going, names, link "
                 "states and modes, CAN settings and bus states), each with its time, until interrupted");
    watch->add_option("ADDRESS", cl.address, "Only this DEVICE or DEVICE/INTERFACE");
    watch->add_option("--interval", cl.interval_seconds,
                      "Seconds between two tries to reach a service that is gone, and between two polls "
                      "of a service too old to push its changes (default 1)")
        ->check(CLI::Range(0.01, 3600.0));

    // Each command lists --json in its own help too; either place sets it.
    for (CLI::App *command : app.get_subcommands({})) {
        command->add_flag("-j,--json", cl.json, json_help);
        command->footer(footer);
    }

    std::string help_topic;
    CLI::App *help = app.add_subcommand("help", "Print this help, or the help of one COMMAND");
    help->add_option("COMMAND", help_topic,
                     "list, show, identify, rename, set-modes, set-can, can-restart, cable-test, set-plca or watch");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        if (error.get_exit_code() == 0)
            return app.exit(error); // --help
        // The parser has not set cl.json when it failed; look for the flag itself.
        const bool json = has_json_flag(argc, argv);
        // A word in the place of the command is a misspelt command, not a missing one.
        if (app.get_subcommands().empty() && dynamic_cast<const CLI::RequiredError *>(&error)) {
            for (int i = 1; i < argc; ++i) {
                if (argv[i][0] != '-')
                    return report_usage_error("unknown command \"" + std::string(argv[i]) + "\"", json);
            }
            return report_usage_error(
                "a command is required: list, show, identify, rename, set-modes, set-can, can-restart, cable-test, "
                "set-plca, watch or help",
                json);
        }
        return report_usage_error(error.what(), json);
    }
    cl.command = app.get_subcommands().front()->get_name();
    if (!host.empty()) {
        if (const std::string error = host_argument_error(host); !error.empty())
            return report_usage_error(error, cl.json);
        ::setenv("PELLION_HOST", host.c_str(), 1);  // the library reads it at init
    }
    if (cl.command == "help")
        return print_help(app, help_topic, cl.json);

    try {
        run_command(cl, std::cout);
        // Keep the errno of a write that already failed (a watch ends on it).
        if (std::cout) {
            errno = 0;
            std::cout.flush();
        }
        if (!std::cout) {
            std::cerr << "pellionctl: cannot write the output: " << std::strerror(errno) << '\n';
            return static_cast<int>(ExitCode::Internal);
        }
        return static_cast<int>(ExitCode::Ok);
    } catch (const CliError &error) {
        const int code = report_error(error, cl.json, "");
        // A remote bench's line already says why and what to do.
        if (error.code() == ExitCode::Unreachable && error.status() && !service_is_remote())
            std::cerr << unreachable_explanation(*error.status(), service_sockets_looked_at());
        return code;
    } catch (const std::exception &error) {
        std::cerr << "pellionctl: internal error: " << error.what() << '\n';
        return static_cast<int>(ExitCode::Internal);
    }
}
