// Runs a dialog modally and returns its modal result (1 OK, 2 Cancel). Tests
// install a hook that answers the dialog instead of a person: it may set the
// dialog's fields and returns the result the run should give.
#pragma once

#include <functional>

class QDialog;

using ModalRunHook = std::function<int(QDialog &dialog)>;

// dialog.exec(), or the installed hook when there is one.
int run_modal(QDialog &dialog);

// Installs the hook for every later run; an empty function restores exec().
void set_modal_run_hook(ModalRunHook hook);
