// The way every dialog of this program opens and closes. FormShow runs once,
// at the first show the program asks for (not one the window system makes
// up). Every way of closing ends in done(): OK (1) stays OK, anything else is
// Cancel (2); FormCloseQuery may then refuse the close, and the dialog stays
// open exactly as the user left it (the next press is a new request).
// FormClose runs once a close is certain.
#pragma once

#include <QDialog>

class TModalForm : public QDialog {
    Q_OBJECT

public:
    explicit TModalForm(QWidget *owner) : QDialog(owner) {}

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

    virtual void FormShow() {}
    virtual void FormCloseQuery(bool &CanClose) { static_cast<void>(CanClose); }
    virtual void FormClose() {}

private:
    bool shown_ = false;
};
