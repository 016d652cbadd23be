// The fixture of the widget tests. Dialogs run their real modal loops; a test
// hands over what the user does once the dialog is up. The window tests'
// watchdog ends any modal run that stays open for a few seconds and fails the
// test, so a dialog nobody answers cannot hang the run. Error messages are
// recorded instead of shown.
#pragma once

#include <functional>
#include <memory>

#include <QStringList>

#include <gtest/gtest.h>

#include "modal_watchdog.h"

class QAbstractButton;
class QDialog;
class QWidget;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs dialog.exec(); `user` acts once the dialog is shown and active and
    // must end the run (or leave it to the watchdog, which fails the test).
    int runModal(QDialog &dialog, const std::function<void()> &user);

    // Clicks a check box or radio button on its indicator, as a user would;
    // a disabled one ignores the click.
    static void clickButton(QAbstractButton *button);
    // A key pressed where the dialog's keyboard focus is.
    static void pressKey(QDialog &dialog, int key);

    QStringList messages;  // every error message text shown, in order

private:
    std::unique_ptr<ModalWatchdog> watchdog_;
};
