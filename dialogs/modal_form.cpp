/*
 * Gives closing one fixed order: the result is stored before the hooks run, so they can read it
 * through result().
 */
#include "modal_form.h"

#include <QShowEvent>

#include "modal_result.h"

void TModalForm::done(int result)
{
    setResult(result == ModalResultOK ? ModalResultOK : ModalResultCancel);
    bool CanClose = true;
    FormCloseQuery(CanClose);
    if (!CanClose) {
        // Drops the OK or Cancel stored above.
        setResult(ModalResultNone);
        return;
    }
    FormClose();
    QDialog::done(this->result());
}

void TModalForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        FormShow();
    }
}
