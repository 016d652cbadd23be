// Draws both dialogs with sample data into PNG files, for the documentation.
// Run it under an X server (Xvfb does): dialogs_screenshot <output folder>.
#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>

#include "eth_mode_set_form.h"
#include "rename_form.h"

namespace {

// Shows the dialog without a modal run, lets it paint, and saves what it shows.
bool save_picture(QDialog &dialog, const QString &path)
{
    dialog.show();
    dialog.activateWindow();
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    const bool saved = dialog.grab().save(path, "PNG");
    dialog.done(2);
    if (!saved)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialogs_screenshot <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    TRenameFrm rename(nullptr);
    rename.setWindowTitle(QStringLiteral("Rename device"));
    rename.CurrentName = QStringLiteral("Bench unit 3");
    if (!save_picture(rename, folder.filePath(QStringLiteral("rename-dialog.png"))))
        return 1;

    TEthModeSetFrm modes(nullptr);
    modes.deviceName = QStringLiteral("Bench unit 3");
    modes.interfaceName = QStringLiteral("ETH 1 (#0)");
    modes.modes = 0x582;
    if (!save_picture(modes, folder.filePath(QStringLiteral("eth-modes-dialog.png"))))
        return 1;
    return 0;
}
