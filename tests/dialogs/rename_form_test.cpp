/*
 * Checks how the rename dialog takes a name in through CurrentName and hands one back through
 * NewName. Opening the dialog fills the edits, not setting the field, so their content is checked
 * inside the runModal callback and NewName after it has returned. OK hands back the edited text
 * unaltered, while a cancelled run leaves the current name in NewName.
 */
#include <functional>

#include <QPushButton>
#include <QTest>

#include "labelled_edit.h"
#include "rename_form.h"
#include "dialog_test.h"
#include "modal_result.h"

namespace {

class RenameDialog : public DialogTest {
protected:
    // The body runs after the member below is constructed, so the dialog exists when its name is
    // set.
    RenameDialog() { dialog.CurrentName = QStringLiteral("Bench unit 3"); }
    TRenameFrm dialog{nullptr};
};

TEST_F(RenameDialog, OpensWithTheCurrentNameInBothEditsAndTheNewOneSelected)
{
    EXPECT_TRUE(dialog.CurrentNameEdit->text().isEmpty());
    EXPECT_TRUE(dialog.NewNameEdit->text().isEmpty());
    const int result = runModal(dialog, [this] {
        EXPECT_EQ(dialog.CurrentNameEdit->text(), "Bench unit 3");
        EXPECT_EQ(dialog.NewNameEdit->text(), "Bench unit 3");
        EXPECT_TRUE(dialog.CurrentNameEdit->isReadOnly());
        EXPECT_EQ(dialog.focusWidget(), dialog.NewNameEdit);
        // With the whole name selected, the first key typed replaces it.
        EXPECT_EQ(dialog.NewNameEdit->selectedText(), "Bench unit 3");
        dialog.CancelBtn->click();
    });
    EXPECT_EQ(result, ModalResultCancel);
}

TEST_F(RenameDialog, TypingReplacesTheNameAndEnterHandsItBackUntrimmed)
{
    const int result = runModal(dialog, [this] {
        // The first space typed replaces the selected name, so the text has two spaces at each end
        // to lose if the form trimmed it.
        QTest::keyClicks(dialog.NewNameEdit, "  Lab rig  ");
        pressKey(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(result, ModalResultOK);
    EXPECT_EQ(dialog.NewName, "  Lab rig  ");
}

TEST_F(RenameDialog, AnEmptiedNameIsHandedBackWithoutComplaint)
{
    const int result = runModal(dialog, [this] {
        // One Backspace is enough, since the whole name is selected on opening.
        QTest::keyClick(dialog.NewNameEdit, Qt::Key_Backspace);
        dialog.OK->click();
    });
    EXPECT_EQ(result, ModalResultOK);
    EXPECT_EQ(dialog.NewName, "");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RenameDialog, TypingInTheCurrentNameChangesNothing)
{
    const int result = runModal(dialog, [this] {
        // keyClicks sends the keys straight to this edit although the focus is on the other one,
        // so it is the read-only state that drops them.
        QTest::keyClicks(dialog.CurrentNameEdit, "xyz");
        QTest::keyClick(dialog.CurrentNameEdit, Qt::Key_Backspace);
        EXPECT_EQ(dialog.CurrentNameEdit->text(), "Bench unit 3");
        dialog.OK->click();
    });
    EXPECT_EQ(result, ModalResultOK);
    // The new name was not touched, so OK hands back the text it was filled with.
    EXPECT_EQ(dialog.NewName, "Bench unit 3");
}

TEST_F(RenameDialog, TabVisitsNewNameCurrentNameOkCancelAndSelectsEachEditWhole)
{
    runModal(dialog, [this] {
        // A text unlike the current name lets the selection checks tell the two edits apart.
        QTest::keyClicks(dialog.NewNameEdit, "Edited");
        pressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget(), dialog.CurrentNameEdit);
        EXPECT_EQ(dialog.CurrentNameEdit->selectedText(), "Bench unit 3");
        pressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget(), dialog.OK);
        pressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget(), dialog.CancelBtn);
        // Tab wraps round from the last stop to the first edit, and arriving there selects the
        // text again although typing had replaced the selection.
        pressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget(), dialog.NewNameEdit);
        EXPECT_EQ(dialog.NewNameEdit->selectedText(), "Edited");
        // A click places the cursor instead of selecting.
        QTest::mouseClick(dialog.CurrentNameEdit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(dialog.focusWidget(), dialog.CurrentNameEdit);
        EXPECT_FALSE(dialog.CurrentNameEdit->hasSelectedText());
        dialog.CancelBtn->click();
    });
}

TEST_F(RenameDialog, EveryWayButOkCancelsAndDiscardsTheEdit)
{
    const struct {
        const char *way;
        std::function<void(TRenameFrm &)> close;
    } ways[] = {
        {"Cancel button", [](TRenameFrm &d) { d.CancelBtn->click(); }},
        {"Escape", [](TRenameFrm &d) { pressKey(d, Qt::Key_Escape); }},
        {"Enter on the focused Cancel button",
         [](TRenameFrm &d) {
             d.CancelBtn->setFocus();
             pressKey(d, Qt::Key_Return);
         }},
        {"window close", [](TRenameFrm &d) { d.close(); }},
        {"reject()", [](TRenameFrm &d) { d.reject(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        TRenameFrm each(nullptr);
        each.CurrentName = QStringLiteral("Bench unit 3");
        const int result = runModal(each, [&] {
            QTest::keyClicks(each.NewNameEdit, "Discarded");
            way.close(each);
        });
        EXPECT_EQ(result, ModalResultCancel);
        // The test sets only CurrentName, so this value comes from the form itself and not from
        // the typed text.
        EXPECT_EQ(each.NewName, "Bench unit 3");
    }
}

TEST_F(RenameDialog, FixedFrameWithoutTitleBarButtonsCentredOnItsOwner)
{
    // Declared before the dialog so that it is destroyed after it: a QWidget deletes the children
    // it still has, and the dialog lives on the stack.
    QWidget owner;
    owner.setGeometry(60, 40, 700, 500);
    owner.show();
    TRenameFrm owned(&owner);
    EXPECT_EQ(owned.windowTitle(), "Rename");
    runModal(owned, [&] {
        EXPECT_EQ(owned.size(), QSize(528, 231));
        EXPECT_EQ(owned.minimumSize(), owned.maximumSize());
        const Qt::WindowFlags flags = owned.windowFlags();
        EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        // manhattanLength adds the horizontal and vertical distances, so 2 leaves room for one
        // pixel of rounding on each axis.
        EXPECT_LE((owned.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
        EXPECT_TRUE(owned.OK->isDefault());
        owned.CancelBtn->click();
    });
}

} // namespace
