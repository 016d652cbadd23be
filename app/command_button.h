// A toolbar button bound to one command (caption, picture and enabled state
// come from the command). Pressed through the accessibility interface (a
// screen reader, a test robot), it runs the command after the caller has got
// its answer, so a command that opens a modal dialog never blocks that
// caller; the dialog then runs as after a mouse click.
#pragma once

#include <QToolButton>

class QAction;

class CommandButton : public QToolButton {
    Q_OBJECT
public:
    CommandButton(QAction *command, QWidget *parent);
};
