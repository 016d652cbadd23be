// Program start: the application object, the main window, the message loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


#include <QApplication>
#include <QFont>

#include "main.h"
#include "tidewell/service_host_check.h"
#include "remote_bench.h"
#include "start_request.h"

namespace {

const char *const help_text =
    "Usage: pellion-setter [-d | -D | --debug] [-H ADDRESS]\n"
    "Sees and changes the settable parameters of Norvane Pellion devices: lists the\n"
    "devices and their interfaces in a tree, shows identity data and link states,\n"
    "makes a device or interface identify itself, renames them, sets Ethernet\n"
    "link modes and shows and changes the CAN settings of a CAN interface (bit\n"
    "rates, sample points, restart delay; bus state and error counters).\n"
    "\n"
    "Options:\n"
    "  -d, -D, --debug  show the debug page with \"Show Console\", which shows every\n"
    "                   diagnostic line the window writes (they also go to\n"
    "                   standard output)\n"
    "  -H, --host ADDRESS\n"
    "                   work on a remote bench over ssh: ssh://[user@]host[:port]\n"
    "                   [/socket/path] or a bench name of\n"
    "                   ~/.config/pellion/benches.toml (default: $PELLION_HOST);\n"
    "                   the title then names the bench\n"
    "  -h, --help       print this help and exit\n"
    "  -V, --version    print the version and exit\n"
    "\n"
    "The window reaches the devices through pellion-service, at\n"
    "$PELLION_SERVICE_SOCKET, else the per-user socket when there is one\n"
    "($XDG_RUNTIME_DIR/pellion/service.sock, else /tmp/pellion-UID/service.sock),\n"
    "else the system service's /run/pellion/service.sock. It needs a\n"
    "graphical session (DISPLAY or WAYLAND_DISPLAY); without one it says so and\n"
    "exits with 1. pellionctl does the same from a terminal or a script.\n";

const char *environment_value(const char *name)
{
    return std::getenv(name);
}

// While the application object opens the display, Qt's messages are held
// back: if the display cannot be opened, Qt ends the program with a fatal
// message after several lines of its own, and the user gets our one line in
// their place. Otherwise the held messages are passed on as they came.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage> held_messages;

void hold_startup_message(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", unreachable_display_line(environment_value).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    held_messages.push_back({type, context.category ? context.category : "", text});
}

void pass_on_held_messages(QtMessageHandler handler)
{
    for (const HeldMessage &message : held_messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        handler(message.type, context, message.text);
    }
    held_messages.clear();
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // Answered before the application object exists, so they need no display.
    switch (start_request(arguments)) {
    case StartRequest::Help:
        std::fputs(help_text, stdout);
        return 0;
    case StartRequest::Version:
        std::puts("pellion-setter " PELLION_VERSION);
        return 0;
    case StartRequest::OpenWindow:
        break;
    }
    const BenchArgument bench = bench_argument(arguments);
    if (bench.host) {
        const std::string error = bench.host->empty() ? "names no bench" : service_host_error(*bench.host);
        if (!error.empty()) {
            std::fprintf(stderr, "pellion-setter: -H: %s\n", error.c_str());
            return 2;
        }
        ::setenv("PELLION_HOST", bench.host->c_str(), 1);  // the library reads it at init
    } else if (!bench.error.empty()) {
        std::fprintf(stderr, "pellion-setter: %s\n", bench.error.c_str());
        return 2;
    }
    if (const std::string missing = missing_display_line(arguments, environment_value);
        !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        return 1;
    }

    // A console line that cannot be written (a closed pipe, a launcher's log
    // that went away) is dropped; it must never end the program.
    std::signal(SIGPIPE, SIG_IGN);
    const QtMessageHandler previousHandler = qInstallMessageHandler(hold_startup_message);
    QApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    pass_on_held_messages(previousHandler);
    // The window's font is "Segoe UI"; Open Sans is its closest stand-in here.
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));

    // Qt has taken its own arguments out; -H is ours alone, not the window's.
    std::vector<std::string> qtArguments;
    for (const QString &argument : QApplication::arguments().mid(1))
        qtArguments.push_back(argument.toStdString());
    QStringList windowArguments;
    for (std::string_view argument : bench_argument({qtArguments.begin(), qtArguments.end()}).rest)
        windowArguments.append(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
    TTMainForm mainForm(windowArguments);
    const char *host = environment_value("PELLION_HOST");
    mainForm.setWindowTitle(QString::fromStdString(
        window_caption(mainForm.windowTitle().toStdString(), host ? host : "")));
    mainForm.show();
    return QApplication::exec();
}
