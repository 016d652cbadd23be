/*
 * Fills both edits from CurrentName on the first show and copies the edited text to NewName when
 * the dialog closes with OK. Both buttons end in done(), which settles the result before FormClose
 * reads it. CurrentName must be set before the dialog is shown, since nothing reads it later.
 */
#include "rename_form.h"

#include <QPushButton>

#include "labelled_edit.h"
#include "form_setup.h"
#include "modal_result.h"

TRenameFrm::TRenameFrm(QWidget *owner) : TModalForm(owner)
{
    setup_dialog_frame(*this, QStringLiteral("Rename"), QSize(528, 231));

    NewNameEdit = new LabelledEdit(QStringLiteral("New name:"), this);
    CurrentNameEdit = new LabelledEdit(QStringLiteral("Current name:"), this);
    OK = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

    place_control(CurrentNameEdit, 176, 64, 257, 23);
    place_control(NewNameEdit, 176, 120, 257, 23);
    place_control(OK, 32, 176, 75, 25);
    place_control(CancelBtn, 128, 176, 75, 25);

    show_read_only(CurrentNameEdit);

    // Enter presses OK unless another button has the focus; Escape cancels
    // through reject().
    OK->setDefault(true);

    // Tab starts at the field to edit, although the read-only one stands above it.
    setTabOrder(NewNameEdit, CurrentNameEdit);
    setTabOrder(CurrentNameEdit, OK);
    setTabOrder(OK, CancelBtn);

    connect(OK, &QPushButton::clicked, this, [this] { done(ModalResultOK); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ModalResultCancel); });
}

void TRenameFrm::FormShow()
{
    CurrentNameEdit->setText(CurrentName);
    NewNameEdit->setText(CurrentName);
    // After Cancel NewName still holds this, not the edited text.
    NewName = CurrentName;
    // Typing at once replaces the proposed name.
    NewNameEdit->setFocus();
    NewNameEdit->selectAll();
}

void TRenameFrm::FormClose()
{
    if (result() == ModalResultOK)
        NewName = NewNameEdit->text();
}
