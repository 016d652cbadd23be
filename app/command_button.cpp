/*
 * Binds a tool button to a command's action and changes how Qt presents it to assistive
 * technology. The constructor registers a factory with QAccessible; that factory supplies the
 * accessible object, and a press through it is posted to the event loop.
 */
#include "command_button.h"

#include <QAccessibleWidget>
#include <QAction>

namespace {

// What assistive technology sees of a command button: a button named by its
// caption, with one action, "press", that queues the click and returns.
class CommandButtonAccessible : public QAccessibleWidget {
public:
    explicit CommandButtonAccessible(CommandButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // The captions carry no mnemonic markers.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction() || !widget()->isEnabled())
            return;
        // The button is the receiver, so a click still pending when the button is destroyed is
        // dropped.
        QMetaObject::invokeMethod(button(), &QAbstractButton::click, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *command_button_accessible(const QString &className, QObject *object)
{
    // Qt tries an object's own class name and then those of its base classes, so a match
    // guarantees the cast below.
    if (className == QLatin1String(CommandButton::staticMetaObject.className()))
        return new CommandButtonAccessible(static_cast<CommandButton *>(object));
    return nullptr;
}

} // namespace

CommandButton::CommandButton(QAction *command, QWidget *parent) : QToolButton(parent)
{
    // The static's initialiser runs once, so the first button registers the factory and later ones
    // don't add it again.
    static const bool installed = [] {
        QAccessible::installFactory(command_button_accessible);
        return true;
    }();
    Q_UNUSED(installed);
    setDefaultAction(command);
}
