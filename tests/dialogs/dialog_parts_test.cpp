/*
 * Exercises the parts that dialogs are built from: a radio group, an edit with its own label, the
 * modal run and the error message. The widget tests click or move real widgets and read back their
 * state. The modal tests queue a zero-delay timer first, because the call that follows blocks
 * until its window closes and the timer can only act from inside that nested event loop.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "labelled_edit.h"
#include "radio_group.h"
#include "dialog_test.h"
#include "error_message.h"
#include "modal_run.h"

namespace {

using DialogParts = DialogTest;

TEST_F(DialogParts, RadioGroupSelectsButNeverLetsTheUserClear)
{
    QWidget window;
    RadioGroup group(QStringLiteral("Items"), {"a", "b", "c"}, &window);
    group.setGeometry(0, 0, 200, 120);
    window.show();
    EXPECT_EQ(group.itemIndex(), -1);

    clickButton(group.item(1));
    EXPECT_EQ(group.itemIndex(), 1);
    clickButton(group.item(1));  // clicking the selected item keeps it
    EXPECT_EQ(group.itemIndex(), 1);
    clickButton(group.item(2));
    EXPECT_EQ(group.itemIndex(), 2);
    EXPECT_FALSE(group.item(1)->isChecked());

    group.setItemIndex(0);
    EXPECT_EQ(group.itemIndex(), 0);
    group.setItemIndex(-1);
    EXPECT_EQ(group.itemIndex(), -1);
    // Looks at the buttons themselves, since an index of -1 alone would not show that one is still
    // checked on screen.
    for (int i = 0; i < group.count(); ++i)
        EXPECT_FALSE(group.item(i)->isChecked());
    group.setItemIndex(1);
    group.setItemIndex(7);  // no such item: none
    EXPECT_EQ(group.itemIndex(), -1);
    clickButton(group.item(0));  // still exclusive after clearing
    clickButton(group.item(2));
    EXPECT_EQ(group.itemIndex(), 2);
    EXPECT_FALSE(group.item(0)->isChecked());
}

TEST_F(DialogParts, LabelledEditKeepsItsLabelTenPixelsToTheLeft)
{
    QWidget window;
    LabelledEdit edit(QStringLiteral("Current name:"), &window);
    edit.setGeometry(176, 64, 257, 23);
    window.show();  // a hidden widget learns of its moves when shown
    // QRect::right() is left + width - 1, so 1 is added to get the edge just past the label, here
    // 166.
    EXPECT_EQ(edit.EditLabel->geometry().right() + 1, 176 - 10);
    // One pixel of slack, because the centre of a rectangle is rounded to whole pixels.
    EXPECT_NEAR(edit.EditLabel->geometry().center().y(), edit.geometry().center().y(), 1);
    edit.move(200, 120);
    EXPECT_EQ(edit.EditLabel->geometry().right() + 1, 200 - 10);
}

TEST_F(DialogParts, ModalRunGoesThroughTheHookWhenOneIsInstalled)
{
    QDialog dialog;
    int hookRuns = 0;
    // With a hook installed, its return value becomes the result of the run and the dialog is
    // never shown.
    set_modal_run_hook([&](QDialog &run) {
        ++hookRuns;
        EXPECT_EQ(&run, &dialog);
        return 1;
    });
    EXPECT_EQ(run_modal(dialog), 1);
    EXPECT_EQ(hookRuns, 1);
    EXPECT_FALSE(dialog.isVisible());

    // An empty function removes the hook, so the next run opens the dialog for real and returns
    // the code given to done().
    set_modal_run_hook({});
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        dialog.done(2);
    });
    EXPECT_EQ(run_modal(dialog), 2);
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(DialogParts, WithoutAHookTheErrorMessageIsARealErrorBox)
{
    // The fixture's SetUp installed a hook that collects messages; while it is in place no box
    // would open.
    set_error_message_hook({});
    // A failed ASSERT leaves only the lambda, so this flag tells the test whether the box was
    // found.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->windowTitle(), "Error");
        EXPECT_EQ(box->text(), "Something went wrong.");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButton(box->buttons().first()), QMessageBox::Ok);
        box->buttons().first()->click();
    });
    show_error_message(nullptr, QStringLiteral("Something went wrong."));
    EXPECT_TRUE(seen);
}

} // namespace
