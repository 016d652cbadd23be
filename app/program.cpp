// Program start: the application object, the main window, the message loop.
#include <QApplication>
#include <QFont>

#include "main.h"

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The window's font is "Segoe UI"; Open Sans is its closest stand-in here.
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));

    TTMainForm mainForm(QApplication::arguments().mid(1));
    mainForm.show();
    return QApplication::exec();
}
