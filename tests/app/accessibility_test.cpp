// What assistive technology sees of the main window and both dialogs, read
// in-process through Qt's accessibility interfaces: every control's name, the
// texts of the tree's nodes and the list's rows, and command buttons whose
// press action returns before the command's dialog runs.
#include <algorithm>
#include <functional>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "command_menu_entry.h"
#include "console_window.h"
#include "eth_mode_set_form.h"
#include "labelled_edit.h"
#include "modal_run.h"
#include "radio_group.h"
#include "rename_form.h"
#include "window_fixture.h"

using fake_api::Call;
using fake_api::state;

namespace {

// A control without an interface gets a placeholder text, so in a comparison with an expected name
// it shows up as a readable mismatch instead of a null dereference.
QString accessibleName(QObject *control)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

// The names of every child of an item view's interface: its nodes or cells.
QStringList childTexts(QWidget *view)
{
    // A view without an interface gives an empty list, which fails the caller's contains() checks.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    QStringList texts;
    for (int i = 0; iface && i < iface->childCount(); ++i)
        texts << iface->child(i)->text(QAccessible::Name);
    return texts;
}

// One device with two interfaces, shown in the real main window. Each test starts with the records
// cleared after the refresh, so the calls it finds are its own.
class Accessibility : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state().devices = {fake_device("Bench", {"ETH 0", "ETH 1"})};
        state().devices[0].interfaces[0].mode = 0x786;
        refresh();
        form->show();
        clearRecords();
    }
    void TearDown() override
    {
        // The hook set by a test captures locals of its loop by reference; it is dropped here,
        // before the base class tears the window down.
        set_modal_run_hook({});
        WindowTest::TearDown();
    }
};

// Checks names in two passes: a table with the exact name of each listed control, then a sweep
// over the three windows that asks only for some name, so that a control added later without one
// is caught too.
TEST_F(Accessibility, EveryControlOfTheThreeWindowsIsNamed)
{
    TRenameFrm rename(form.get());
    TEthModeSetFrm modes(form.get());
    const struct {
        QWidget *control;
        const char *name;
    } named[] = {
        {form->DeviceTreeview, "Device tree"},
        {form->InterfaceDetailList, "Detail list"},
        {form->BitBtn1, "Refresh"},
        {form->BitBtn2, "Identify"},
        {form->BitBtn3, "Rename"},
        {form->BitBtn4, "Set modes"},
        {form->Button2, "Scan for devices"},
        {form->InitBtn, "Init"},
        {form->Button3, "List devices"},
        {form->RefreshBtn, "Refresh"},
        {form->ConsoleCB, "Show Console"},
        {form->ListBox1, "Debug list"},
        {form->ImageLogo, "Norvane logo"},
        {form->PageControl1, "Pages"},
        {form->consoleWindow(), "Console"},
        {rename.CurrentNameEdit, "Current name"},
        {rename.NewNameEdit, "New name"},
        {rename.OK, "OK"},
        {rename.CancelBtn, "Cancel"},
        {modes.ANegCB, "Autonegotiate"},
        {modes.ANegSpeedGB, "Speed"},
        {modes.ANeg100CB, "100M"},
        {modes.ANeg1000CB, "1000M"},
        {modes.ANegModeGB, "Mode"},
        {modes.ANegLeaderCB, "Leader"},
        {modes.ANegFollowerCB, "Follower"},
        {modes.FixedModeRG, "Speed and mode"},
        {modes.FixedModeRG->item(0), "100M, Leader"},
        {modes.FixedModeRG->item(1), "100M, Follower"},
        {modes.FixedModeRG->item(2), "1000M, Leader"},
        {modes.FixedModeRG->item(3), "1000M, Follower"},
        {modes.OK, "OK"},
        {modes.CancelBtn, "Cancel"},
    };
    for (const auto &entry : named)
        EXPECT_EQ(accessibleName(entry.control), entry.name) << entry.control->objectName().toStdString();

    // Nothing the keyboard can reach is left without a name.
    for (QWidget *window : {static_cast<QWidget *>(form.get()), static_cast<QWidget *>(&rename),
                            static_cast<QWidget *>(&modes)}) {
        // findChildren() descends into child windows as well. The window() comparison below leaves
        // each control to the window it sits in, so a failure is reported under the right one.
        for (QWidget *control : window->findChildren<QWidget *>()) {
            // TabFocus is one bit of the policy: StrongFocus contains it and passes, ClickFocus
            // does not and is skipped.
            if ((control->focusPolicy() & Qt::TabFocus) && control->window() == window) {
                EXPECT_FALSE(accessibleName(control).isEmpty())
                    << window->objectName().toStdString() << ": "
                    << control->metaObject()->className() << " "
                    << control->objectName().toStdString();
            }
        }
    }
}

TEST_F(Accessibility, TreeNodesAndListRowsExposeTheirTexts)
{
    // Qt's tree interface exposes expanded rows only, so without this the two interface nodes
    // would be missing.
    form->DeviceTreeview->expandAll();
    select(0);
    form->DeviceTreeviewClick();
    QCoreApplication::processEvents();  // the views lay out their rows

    struct Case {
        QWidget *view;
        QStringList texts;
    };
    // Each row reads "name=value" and is split at its first '=' into the texts of two cells; a
    // value that holds a further '=' stays whole, so "a=b=c" gives "a" and "b=c".
    QStringList rowTexts;
    for (const QString &row : rows_of(form->InterfaceDetailList))
        rowTexts << row.section('=', 0, 0) << row.section('=', 1);
    // Five rows of two cells. An empty list would otherwise let the loop below pass without
    // checking anything.
    ASSERT_EQ(rowTexts.size(), 10);
    const Case cases[] = {{form->DeviceTreeview, {"Bench", "ETH 0 (#0)", "ETH 1 (#1)"}},
                          {form->InterfaceDetailList, rowTexts}};
    // Looks for each text anywhere among the children, so order and additional cells, such as
    // headers, do not matter.
    for (const Case &c : cases) {
        const QStringList exposed = childTexts(c.view);
        for (const QString &text : c.texts)
            EXPECT_TRUE(exposed.contains(text))
                << text.toStdString() << " not in " << exposed.join('|').toStdString();
    }
}

// Runs two commands, each from its button and from its popup entry. For each, the press must
// return first, then the dialog must run once from the event loop and its result must reach the
// library.
TEST_F(Accessibility, PressingADialogCommandReturnsBeforeTheDialogRuns)
{
    // Stands in for the user: fills in the dialog and returns 1, the value of QDialog::Accepted.
    // The cast relies on the command opening exactly this dialog.
    const auto renameTo = [](QDialog &dialog) {
        static_cast<TRenameFrm &>(dialog).NewName = QStringLiteral("Spoken");
        return 1;
    };
    const auto setModes = [](QDialog &dialog) {
        static_cast<TEthModeSetFrm &>(dialog).modes = 0x282;
        return 1;
    };
    const Call renamed{"tw_set_interface_name", {0, 1}, "Spoken"};
    const Call modesSet{"tw_set_eth_interface_mode", {0, 0, 0x282}, {}};
    QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(form->DeviceTreeviewPopup);
    ASSERT_NE(popup, nullptr);
    const auto entry = [&](QAction *item) {
        // The menu's accessible children follow its actions in order, so an action's index is also
        // its child's index.
        return popup->child(int(form->DeviceTreeviewPopup->actions().indexOf(item)));
    };

    struct Case {
        const char *name;
        // A function rather than a pointer, so the interface is looked up when the case runs,
        // after its selection is made.
        std::function<QAccessibleInterface *()> control;
        std::function<int(QDialog &)> answer;
        Call write;
    };
    const Case cases[] = {
        {"Rename button", [&] { return QAccessible::queryAccessibleInterface(form->BitBtn3); },
         renameTo, renamed},
        {"Set modes button", [&] { return QAccessible::queryAccessibleInterface(form->BitBtn4); },
         setModes, modesSet},
        {"Rename popup entry", [&] { return entry(form->Rename1); }, renameTo, renamed},
        {"Set modes popup entry", [&] { return entry(form->Setmodes1); }, setModes, modesSet},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(0, 1);
        // The button and the popup entry of a command expect the same write; without clearing, the
        // call left by the first would satisfy the check of the second.
        clearRecords();
        int runs = 0;
        set_modal_run_hook([&](QDialog &dialog) {
            ++runs;
            return c.answer(dialog);
        });

        QAccessibleInterface *iface = c.control();
        ASSERT_NE(iface, nullptr);
        ASSERT_NE(iface->actionInterface(), nullptr);
        EXPECT_TRUE(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The hook counts a run as soon as the dialog would open, so zero here shows that the
        // command was put off and not run inside doAction().
        EXPECT_EQ(runs, 0) << "the caller waited for the dialog";

        // Lets the postponed command run, handling events for up to 50 ms at a time. The loop ends
        // with the first run, or after five seconds if none comes, and then the count below fails.
        const QDeadlineTimer deadline(5000);
        while (runs == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(runs, 1);
        // The dialog's OK writes as after a mouse click.
        EXPECT_NE(std::find(state().calls.begin(), state().calls.end(), c.write), state().calls.end());
    }
}

} // namespace
