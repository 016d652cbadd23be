/*
 * Keeps one process-wide hook that stands in for exec() while it is set.
 */
#include "modal_run.h"

#include <utility>

#include <QDialog>

namespace {
ModalRunHook &installed_hook()
{
    // Built on first use, whatever the static initialisation order.
    static ModalRunHook hook;
    return hook;
}
} // namespace

int run_modal(QDialog &dialog)
{
    if (installed_hook())
        return installed_hook()(dialog);
    return dialog.exec();
}

void set_modal_run_hook(ModalRunHook hook)
{
    installed_hook() = std::move(hook);
}
