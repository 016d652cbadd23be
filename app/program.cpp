// Program start: the application object, the main window, the message loop.
#include <csignal>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFont>

#include "main.h"

namespace {

const char *const help_text =
    "Usage: pellion-setter [-d | -D | --debug]\n"
    "Sees and changes the settable parameters of Norvane Pellion devices: lists the\n"
    "devices and their interfaces in a tree, shows identity data and link states,\n"
    "makes a device or interface identify itself, renames them and sets Ethernet\n"
    "link modes.\n"
    "\n"
    "Options:\n"
    "  -d, -D, --debug  show the debug page with \"Show Console\", which shows every\n"
    "                   diagnostic line the window writes (they also go to\n"
    "                   standard output)\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "The window reaches the devices through pellion-service, at\n"
    "$PELLION_SERVICE_SOCKET, else $XDG_RUNTIME_DIR/pellion/service.sock. It needs a\n"
    "graphical session; pellionctl does the same from a terminal or a script.\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before the application object exists, so they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(help_text, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("pellion-setter " PELLION_VERSION);
            return 0;
        }
    }

    // A console line that cannot be written (a closed pipe, a launcher's log
    // that went away) is dropped; it must never end the program.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    // The window's font is "Segoe UI"; Open Sans is its closest stand-in here.
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));

    TTMainForm mainForm(QApplication::arguments().mid(1));
    mainForm.show();
    return QApplication::exec();
}
