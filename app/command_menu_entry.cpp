/*
 * Mirrors a command into a menu entry: its state is copied at construction and again on each
 * change, and triggering the entry queues the command's trigger.
 */
#include "command_menu_entry.h"

CommandMenuEntry::CommandMenuEntry(QAction *command, QObject *parent)
    : QAction(parent), command_(command)
{
    // changed() reports later changes only, so the first copy is made here.
    followCommand();
    connect(command_, &QAction::changed, this, &CommandMenuEntry::followCommand);
    connect(this, &QAction::triggered, command_, &QAction::trigger, Qt::QueuedConnection);
}

void CommandMenuEntry::followCommand()
{
    setText(command_->text());
    setIcon(command_->icon());
    setShortcut(command_->shortcut());
    setEnabled(command_->isEnabled());
}
