// A popup-menu entry bound to one command: it shows the command's caption,
// picture, shortcut and enabled state, and runs the command once the menu
// has handed control back. Pressed through the accessibility interface (a
// screen reader, a test robot), it so returns before a command's modal
// dialog runs, as the toolbar's command buttons do; after a mouse click the
// command runs as before, the menu having closed.
#pragma once

#include <QAction>

class CommandMenuEntry : public QAction {
    Q_OBJECT
public:
    CommandMenuEntry(QAction *command, QObject *parent);

    QAction *command() const { return command_; }

private:
    void followCommand();

    QAction *command_;
};
