// The program's error message box: error icon, title "Error", one OK button.
// It goes through a replaceable hook so tests see that it was shown, and with
// what text, without a person to press a key.
#pragma once

#include <functional>

class QString;
class QWidget;

using ErrorMessageHook = std::function<void(QWidget *parent, const QString &text)>;

// Shows `text` modally over `parent`, or hands it to the installed hook.
void show_error_message(QWidget *parent, const QString &text);

// Installs the hook for every later message; an empty function restores the box.
void set_error_message_hook(ErrorMessageHook hook);
