#include "form_setup.h"

#include <algorithm>

#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QStringList>

void setup_dialog_frame(QDialog &dialog, const QString &caption, QSize clientSize)
{
    dialog.setWindowTitle(caption);
    // A title bar with the caption, and no system menu, close, minimise or
    // maximise box.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setFixedSize(clientSize);

    // Segoe UI 9 pt is the dialogs' font; Open Sans is close to it where it is
    // missing, and much narrower than the usual fallback.
    QFont font = dialog.font();
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Open Sans")});
    font.setPointSize(9);
    dialog.setFont(font);

    dialog.setBackgroundRole(QPalette::Button);
    dialog.setAutoFillBackground(true);
}

void place_control(QWidget *control, int left, int top, int width, int height)
{
    const QSize needed = control->sizeHint();
    control->setGeometry(left, top, std::max(width, needed.width()), std::max(height, needed.height()));
}

void show_read_only(QLineEdit *edit)
{
    edit->setReadOnly(true);
    QPalette readOnlyColours = edit->palette();
    readOnlyColours.setColor(QPalette::Base, readOnlyColours.color(QPalette::Midlight));
    edit->setPalette(readOnlyColours);
}
