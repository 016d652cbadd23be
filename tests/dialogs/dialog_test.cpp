/*
 * Provides what the dialog tests share: one QApplication for the run, a hook that collects error
 * messages, a watchdog per test, and helpers that run a dialog and send it clicks and keys. The
 * application belongs to a global gtest environment, so it exists before the first fixture is set
 * up.
 */
#include "dialog_test.h"

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "error_message.h"

namespace {

// One application for the whole run, made after main() chose the platform.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps referring to argc and argv, so they are members declared before app_ and
    // outlive it.
    int argc_ = 1;
    char name_[13] = "dialogs_test";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// gtest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment *const application_environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

void DialogTest::SetUp()
{
    set_error_message_hook([this](QWidget *, const QString &text) { messages.append(text); });
    watchdog_ = std::make_unique<ModalWatchdog>();
}

void DialogTest::TearDown()
{
    watchdog_.reset();
    set_error_message_hook({});
}

int DialogTest::runModal(QDialog &dialog, const std::function<void()> &user)
{
    // Queued before exec(), which blocks; the user's actions then run inside the dialog's event
    // loop.
    QTimer::singleShot(0, &dialog, [&dialog, user] {
        dialog.activateWindow();
        if (!QTest::qWaitForWindowActive(&dialog))
            ADD_FAILURE() << "the dialog never became the active window";
        user();
    });
    return dialog.exec();
}

void DialogTest::clickButton(QAbstractButton *button)
{
    // Aims near the left edge, where a radio button has its indicator; the empty space beyond its
    // text does not react to clicks.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

void DialogTest::pressKey(QDialog &dialog, int key)
{
    QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, Qt::Key(key));
}
