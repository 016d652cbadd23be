// Program start: the application object, the main window, the message loop.
#include <csignal>

#include <QApplication>
#include <QFont>

#include "main.h"

int main(int argc, char **argv)
{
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
