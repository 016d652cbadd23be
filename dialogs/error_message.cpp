/*
 * Shows an error text in a modal box, or passes it to the installed hook, which then replaces the
 * box completely.
 */
#include "error_message.h"

#include <utility>

#include <QMessageBox>
#include <QString>

namespace {
ErrorMessageHook &installed_hook()
{
    // Created on first use and empty until a hook is set.
    static ErrorMessageHook hook;
    return hook;
}
} // namespace

void show_error_message(QWidget *parent, const QString &text)
{
    if (installed_hook()) {
        installed_hook()(parent, text);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Error"), text, QMessageBox::Ok);
}

void set_error_message_hook(ErrorMessageHook hook)
{
    installed_hook() = std::move(hook);
}
