// The modal dialog that asks for a new name of one device or one interface.
// It shows the current name, lets the user edit a copy of it and hands the
// edited text back as typed; it checks nothing and never calls the library.
//
// Use: create it owned by the main window, set CurrentName and the caption,
// run it modally; only after OK (1) read NewName.
#pragma once

#include <QString>

#include "modal_form.h"

class LabelledEdit;
class QPushButton;

class TRenameFrm : public TModalForm {
    Q_OBJECT
public:
    explicit TRenameFrm(QWidget *owner);

    LabelledEdit *NewNameEdit;      // the editable new name
    LabelledEdit *CurrentNameEdit;  // the current name, read-only
    QPushButton *OK;
    QPushButton *CancelBtn;

    QString CurrentName;  // in: the name as the library reported it
    QString NewName;      // out: the confirmed name

private:
    // A close is never refused: no FormCloseQuery.
    void FormShow() override;
    void FormClose() override;
};
