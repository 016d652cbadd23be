// The commands Identify, Rename and Set modes, their enabled states, toolbar
// and popup menu. Dialogs are answered through the modal-run hook.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include "command_menu_entry.h"
#include "eth_mode_set_form.h"
#include "rename_form.h"
#include "modal_run.h"
#include "window_fixture.h"

using fake_api::Call;
using fake_api::state;

namespace {

// Three devices cover the shapes the commands must tell apart: device 0 has one interface, device
// 1 has four (Ethernet at 0 to 2, CAN at 3), device 2 has none. Tests pick a tree node by these
// indexes, trigger an action and compare the recorded calls with an exact list.
class CommandTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state().devices = {fake_device("Bench A", {"ETH A"}),
                           fake_device("Bench B", {"ETH 0", "ETH 1", "ETH 2", "CAN 3"}),
                           fake_device("Bare", {})};
        // Interface 0 gets its own mode word, so a test that selects another interface can tell
        // whose word reached the dialog.
        state().devices[1].interfaces[0].mode = 0x786;
        state().devices[1].interfaces[0].status.type_ = TW_INTERFACE_T1;
        state().devices[1].interfaces[2].status = fake_api::eth_status(TW_INTERFACE_T1, 1, 0x282);
        state().devices[1].interfaces[3].status.type_ = TW_INTERFACE_CAN;
        // The tree gets its nodes from this refresh, so it must follow the device setup. The
        // records are cleared afterwards because the tests compare the call list from its very
        // first entry.
        refresh();
        clearRecords();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to go before the fixture does; a dialog run
        // later would otherwise call into a destroyed object.
        set_modal_run_hook({});
        WindowTest::TearDown();
    }

    // The order is rename, identify, set modes, which is neither the toolbar order nor the popup
    // order. Brace-initialised expectations depend on it.
    struct Enabled {
        bool rename, identify, setModes;
        bool operator==(const Enabled &) const = default;
    };
    Enabled enabledNow() const
    {
        // Refresh has no field of its own: it must be enabled in each state that is sampled, so
        // taking a snapshot checks it as well.
        EXPECT_TRUE(form->RefreshAction->isEnabled());
        return {form->RenameAction->isEnabled(), form->IdentifyAction->isEnabled(),
                form->SetModesAction->isEnabled()};
    }

    // Counts dialogs that are still children of the form. This catches a leaked dialog only
    // because the dialogs are parented to the form, which the hook installed by answerWith checks.
    int dialogsAlive() const
    {
        return int(form->findChildren<TRenameFrm *>().size()
                   + form->findChildren<TEthModeSetFrm *>().size());
    }

    // Every dialog run is answered by `answer`, which sees the dialog as the
    // command prepared it; the runs are counted.
    int runs = 0;
    // The answer may inspect and edit the dialog before it returns the modal result. In these
    // tests 1 confirms and 2 cancels.
    template <typename Dialog>
    void answerWith(std::function<int(Dialog &)> answer)
    {
        // The answer is captured by value, since the hook runs after this function has returned. A
        // dialog of the wrong type fails the test and is cancelled with 2, so the command does not
        // go on to write.
        set_modal_run_hook([this, answer](QDialog &dialog) {
            ++runs;
            auto *typed = qobject_cast<Dialog *>(&dialog);
            EXPECT_NE(typed, nullptr);
            EXPECT_EQ(dialog.parent(), form.get());
            return typed ? answer(*typed) : 2;
        });
    }
};

TEST_F(CommandTest, EnabledStatesFollowTheSelection)
{
    EXPECT_EQ(enabledNow(), (Enabled{false, false, false}));
    // Device 0 does own an interface, yet Set modes stays disabled: what counts is that the
    // selected node is an interface, not that the device has one.
    select(0);
    EXPECT_EQ(enabledNow(), (Enabled{true, true, false}));
    select(2);  // a device without interfaces is still a device
    EXPECT_EQ(enabledNow(), (Enabled{true, true, false}));
    for (int i = 0; i < 4; ++i) {  // every interface type, CAN included
        select(1, i);
        EXPECT_EQ(enabledNow(), (Enabled{true, true, true})) << "interface " << i;
    }
    form->DeviceTreeview->clearSelection();
    EXPECT_EQ(enabledNow(), (Enabled{false, false, false}));
}

TEST_F(CommandTest, ARefreshDropsTheSelectionAndDisablesTheCommands)
{
    select(1, 2);
    refresh();
    EXPECT_EQ(enabledNow(), (Enabled{false, false, false}));
    select(1, 2);
    // The second round makes the scan itself fail. The selection must be gone then too, or
    // commands would stay enabled for nodes of an outdated tree.
    state().forced_status["tw_scan_for_devices"] = TW_STATUS_NOT_CONNECTED;
    refresh();
    EXPECT_EQ(enabledNow(), (Enabled{false, false, false}));
}

TEST_F(CommandTest, EnabledStatesHoldForInterfacesOfEveryType)
{
    // The position in this array matters. Device 0 already has an interface at index 0, so
    // types[0] lands at interface 1 and types[6] at interface 7, which is why the loop below reads
    // types[i - 1].
    const Ttw_interface_type types[] = {TW_INTERFACE_T1,     TW_INTERFACE_T1S,    TW_INTERFACE_T,
                                        TW_INTERFACE_CAN,    TW_INTERFACE_CAN_FD, TW_INTERFACE_CAN_XL,
                                        TW_INTERFACE_LIN};
    for (Ttw_interface_type type : types)
        state().devices[0].interfaces.push_back(fake_device("", {"x"}, type).interfaces[0]);
    // The added interfaces have no tree nodes until the tree is rebuilt, so they could not be
    // selected before this.
    refresh();
    for (int i = 1; i <= 7; ++i) {
        select(0, i);
        EXPECT_EQ(enabledNow(), (Enabled{true, true, true})) << "type " << int(types[i - 1]);
    }
}

// With signals blocked, Set modes keeps the enabled state of interface 2 although a device node is
// now selected. Triggering must re-evaluate the state first, find the command disabled and drop
// it: no dialog, no call.
TEST_F(CommandTest, TheUpdateRunsRightBeforeACommand)
{
    select(1, 2);
    ASSERT_TRUE(form->SetModesAction->isEnabled());
    // The selection moves to a device without the selection signal.
    form->DeviceTreeview->blockSignals(true);
    select(1);
    form->DeviceTreeview->blockSignals(false);
    // Installed although no dialog is expected: if one did open, it would be counted in runs and
    // answered.
    answerWith<TEthModeSetFrm>([](TEthModeSetFrm &) { return 1; });

    form->SetModesAction->trigger();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(state().calls.empty());
    EXPECT_FALSE(form->SetModesAction->isEnabled());
}

// A device node yields a call with the device index alone, an interface node one with device and
// interface index. Selecting a node adds no calls of its own, so three triggers leave exactly
// three entries.
TEST_F(CommandTest, IdentifyAsksTheDeviceOrTheInterface)
{
    select(1);
    form->IdentifyAction->trigger();
    select(1, 3);
    form->IdentifyAction->trigger();
    select(2);
    form->IdentifyAction->trigger();
    EXPECT_EQ(state().calls, (std::vector<Call>{{"tw_identify_device", {1}, {}},
                                                 {"tw_identify_interface", {1, 3}, {}},
                                                 {"tw_identify_device", {2}, {}}}));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(rows_of(form->InterfaceDetailList).isEmpty());

    // Success is silent, while a failure leaves one line with the function name and the numeric
    // status.
    state().forced_status["tw_identify_interface"] = TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    select(0, 0);
    form->IdentifyAction->trigger();
    EXPECT_EQ(lines, std::vector<QString>{"tw_identify_interface -> 13"});
}

TEST_F(CommandTest, RenameCancelledWritesNothing)
{
    select(1);
    answerWith<TRenameFrm>([](TRenameFrm &dialog) {
        EXPECT_EQ(dialog.CurrentName, "Bench B");
        EXPECT_EQ(dialog.windowTitle(), "Rename device");
        // The edited name is there to be ignored: after the cancel, the name read made before the
        // dialog opened must remain the sole call.
        dialog.NewName = "typed but cancelled";
        return 2;
    });
    form->RenameAction->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(state().calls, (std::vector<Call>{{"tw_get_device_name", {1, 256}, {}}}));
    EXPECT_EQ(dialogsAlive(), 0);
}

TEST_F(CommandTest, RenameConfirmedUnchangedWritesTheSameName)
{
    select(1, 2);
    answerWith<TRenameFrm>([](TRenameFrm &dialog) {
        EXPECT_EQ(dialog.CurrentName, "ETH 2");
        EXPECT_EQ(dialog.windowTitle(), "Rename interface");
        // Confirming decides whether to write, not a comparison of the names, so an unchanged name
        // still produces the set call.
        dialog.NewName = dialog.CurrentName;
        return 1;
    });
    form->RenameAction->trigger();
    EXPECT_EQ(state().calls, (std::vector<Call>{{"tw_get_interface_name", {1, 2, 256}, {}},
                                                 {"tw_set_interface_name", {1, 2}, "ETH 2"}}));
    EXPECT_EQ(dialogsAlive(), 0);
    // The tree keeps the old label until the next Refresh.
    EXPECT_EQ(child_labels(form->DeviceTreeview, 1)[2], "ETH 2 (#2)");
}

// A failed name read does not abort the command. The dialog opens with an empty name, and a
// confirmed new name is written as usual.
TEST_F(CommandTest, RenameWithAFailedNameReadOpensEmptyAndStillWrites)
{
    state().forced_status["tw_get_device_name"] = TW_STATUS_TIMED_OUT;
    select(0);
    answerWith<TRenameFrm>([](TRenameFrm &dialog) {
        EXPECT_EQ(dialog.CurrentName, "");
        dialog.NewName = "Prüfstand 1";
        return 1;
    });
    form->RenameAction->trigger();
    EXPECT_EQ(lines, std::vector<QString>{"tw_get_device_name -> 100"});
    // The name must arrive as UTF-8, where ü is the two bytes C3 BC. The literal is split because
    // a hex escape takes in all following hex digits, and the f of "fstand" would count as one.
    EXPECT_EQ(state().calls.back(), (Call{"tw_set_device_name", {0}, "Pr\xC3\xBC" "fstand 1"}));

    // The name read is still forced to fail during this first refresh. The new label is expected
    // after the second one, when the read works again.
    refresh();
    state().forced_status.clear();
    refresh();
    EXPECT_EQ(top_labels(form->DeviceTreeview)[0], "Prüfstand 1");
}

// The name read succeeds and logs nothing, so the single line belongs to the refused write. The
// 300 characters are passed on to the call rather than being cut or rejected beforehand.
TEST_F(CommandTest, ARefusedRenameLeavesOneLine)
{
    state().forced_status["tw_set_device_name"] = TW_STATUS_EXCEEDING_STRING_LENGTH_LIMIT;
    select(0);
    answerWith<TRenameFrm>([](TRenameFrm &dialog) {
        dialog.NewName = QString(300, u'x');
        return 1;
    });
    form->RenameAction->trigger();
    EXPECT_EQ(lines, std::vector<QString>{"tw_set_device_name -> 301"});
}

// Two different interfaces take part. Reads and write go to interface 0 whichever interface is
// selected, while the refill afterwards reads the selected interface 2.
TEST_F(CommandTest, SetModesWorksOnInterfaceZeroAndRefillsForTheSelectedNode)
{
    select(1, 2);
    answerWith<TEthModeSetFrm>([](TEthModeSetFrm &dialog) {
        EXPECT_EQ(dialog.deviceName, "Bench B");
        EXPECT_EQ(dialog.interfaceName, "ETH 0");
        EXPECT_EQ(dialog.modes, 0x786u);
        dialog.modes = 0x282;
        return 1;
    });
    form->SetModesAction->trigger();

    // The order is part of the check: three reads prepare the dialog, the write follows the
    // confirmation, and the last two calls refill the detail list.
    EXPECT_EQ(state().calls, (std::vector<Call>{{"tw_get_device_name", {1, 256}, {}},
                                                 {"tw_get_interface_name", {1, 0, 256}, {}},
                                                 {"tw_get_eth_interface_mode", {1, 0}, {}},
                                                 {"tw_set_eth_interface_mode", {1, 0, 0x282}, {}},
                                                 {"tw_get_interface_status", {1, 2}, {}},
                                                 {"tw_get_eth_interface_mode", {1, 2}, {}}}));
    EXPECT_EQ(rows_of(form->InterfaceDetailList).first(), "Type=100/1000 BASE-T1 Ethernet");
    EXPECT_EQ(state().devices[1].interfaces[0].mode, 0x282);
    EXPECT_EQ(dialogsAlive(), 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(CommandTest, SetModesCancelledWritesAndRefillsNothing)
{
    select(1, 3);
    // Fills the list first, so that there are rows to compare; the records are cleared next to
    // keep these reads out of the expected calls.
    form->DeviceTreeviewClick();
    const QStringList rows = rows_of(form->InterfaceDetailList);
    clearRecords();
    answerWith<TEthModeSetFrm>([](TEthModeSetFrm &dialog) {
        dialog.modes = 0x282;
        return 2;
    });
    form->SetModesAction->trigger();
    // The three reads come before the dialog opens. A fourth name here would mean that a cancelled
    // dialog wrote or refilled something.
    EXPECT_EQ(fake_api::call_names(), (std::vector<std::string>{"tw_get_device_name",
                                                                "tw_get_interface_name",
                                                                "tw_get_eth_interface_mode"}));
    EXPECT_EQ(rows_of(form->InterfaceDetailList), rows);
    EXPECT_EQ(dialogsAlive(), 0);
}

// The refill depends on a successful write. After a failed one, the write must be the last call
// and the rows must stay as they were.
TEST_F(CommandTest, SetModesWithAFailedWriteKeepsTheRows)
{
    select(1, 1);
    form->DeviceTreeviewClick();
    const QStringList rows = rows_of(form->InterfaceDetailList);
    clearRecords();
    state().forced_status["tw_set_eth_interface_mode"] = TW_STATUS_INVALID_COMBINATION;
    answerWith<TEthModeSetFrm>([](TEthModeSetFrm &) { return 1; });
    form->SetModesAction->trigger();
    EXPECT_EQ(lines, std::vector<QString>{"tw_set_eth_interface_mode -> 304"});
    EXPECT_EQ(fake_api::call_names().back(), "tw_set_eth_interface_mode");
    EXPECT_EQ(rows_of(form->InterfaceDetailList), rows);
}

TEST_F(CommandTest, SetModesWithFailedReadsStartsFromEmptyNamesAndWordZero)
{
    // The device holds a non-zero word, so the 0 seen in the dialog must come from the failed read
    // and not from the device.
    state().devices[1].interfaces[0].mode = 0x282;
    state().forced_status["tw_get_device_name"] = TW_STATUS_TIMED_OUT;
    state().forced_status["tw_get_interface_name"] = TW_STATUS_TIMED_OUT;
    state().forced_status["tw_get_eth_interface_mode"] = TW_STATUS_TIMED_OUT;
    select(1, 1);
    answerWith<TEthModeSetFrm>([](TEthModeSetFrm &dialog) {
        EXPECT_EQ(dialog.deviceName, "");
        EXPECT_EQ(dialog.interfaceName, "");
        EXPECT_EQ(dialog.modes, 0u);
        return 2;
    });
    form->SetModesAction->trigger();
    EXPECT_EQ(runs, 1);
    // One line per failed read shows that a failure does not stop the reads after it, and the
    // dialog still opens once.
    EXPECT_EQ(lines, (std::vector<QString>{"tw_get_device_name -> 100",
                                           "tw_get_interface_name -> 100",
                                           "tw_get_eth_interface_mode -> 100"}));
}

TEST_F(CommandTest, SetModesRunDirectlyOnADeviceNodeUsesItsInterfaceZero)
{
    select(1);
    answerWith<TEthModeSetFrm>([](TEthModeSetFrm &) { return 1; });
    // Calls the handler directly because the action is disabled while a device node is selected,
    // so a trigger would not reach it.
    form->SetModesActionExecute();
    // Index 3 is the write, after the three reads. The answer leaves the modes alone, so the word
    // read from interface 0, 0x786, is written back unchanged.
    EXPECT_EQ(state().calls[3], (Call{"tw_set_eth_interface_mode", {1, 0, 0x786}, {}}));
    EXPECT_EQ(fake_api::call_names().back(), "tw_get_firmware_version");  // the device view
}

TEST_F(CommandTest, ToolbarButtonsShowTheirCommands)
{
    // The positions are not evenly spaced: the first button ends at 24 + 150 = 174, 12 pixels
    // before the second, while the later gaps are 18 pixels. Set modes shows text alone because
    // its action has no icon.
    struct ButtonCase {
        QToolButton *button;
        QAction *action;
        int left;
        Qt::ToolButtonStyle style;
    };
    const ButtonCase buttons[] = {
        {form->BitBtn1, form->RefreshAction, 24, Qt::ToolButtonTextBesideIcon},
        {form->BitBtn2, form->IdentifyAction, 186, Qt::ToolButtonTextBesideIcon},
        {form->BitBtn3, form->RenameAction, 354, Qt::ToolButtonTextBesideIcon},
        {form->BitBtn4, form->SetModesAction, 522, Qt::ToolButtonTextOnly},
    };
    for (const ButtonCase &b : buttons) {
        EXPECT_EQ(b.button->defaultAction(), b.action);
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 11, 150, 30));
        EXPECT_EQ(b.button->toolButtonStyle(), b.style);
        EXPECT_EQ(b.button->text(), b.action->text());
    }
    EXPECT_EQ(form->RefreshAction->text(), "Refresh");
    EXPECT_EQ(form->IdentifyAction->text(), "Identify");
    EXPECT_EQ(form->RenameAction->text(), "Rename");
    EXPECT_EQ(form->SetModesAction->text(), "Set modes");
    // The buttons are never enabled directly; they follow the state of their default action, so
    // selecting an interface is enough to switch them.
    EXPECT_FALSE(form->BitBtn2->isEnabled());
    select(1, 0);
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    EXPECT_TRUE(form->BitBtn4->isEnabled());
}

TEST_F(CommandTest, ThePopupListsRefreshIdentifySetModesRename)
{
    const QList<QAction *> entries = form->DeviceTreeviewPopup->actions().mid(0, 4);
    EXPECT_EQ(entries, (QList<QAction *>{form->Refresh1, form->Identify1, form->Setmodes1,
                                         form->Rename1}));
    // Beyond the four, set apart: the CAN settings, the diagnostics, the PLCA settings.
    ASSERT_EQ(form->DeviceTreeviewPopup->actions().size(), 8);
    EXPECT_TRUE(form->DeviceTreeviewPopup->actions()[4]->isSeparator());
    EXPECT_EQ(form->DeviceTreeviewPopup->actions()[5], form->CanSettings1);
    EXPECT_EQ(form->DeviceTreeviewPopup->actions()[6], form->Diagnostics1);
    EXPECT_EQ(form->DeviceTreeviewPopup->actions()[7], form->PlcaSettings1);
    EXPECT_EQ(form->CanSettings1->text(), QStringLiteral("CAN settings\u2026"));
    const QList<QAction *> commands{form->RefreshAction, form->IdentifyAction,
                                    form->SetModesAction, form->RenameAction};
    // Each entry shows its command as it is now: with nothing, then with an
    // interface selected.
    for (int selected : {0, 1}) {
        if (selected)
            select(1, 0);
        for (qsizetype i = 0; i < commands.size(); ++i) {
            SCOPED_TRACE(commands[i]->text().toStdString());
            EXPECT_EQ(entries[i]->text(), commands[i]->text());
            EXPECT_EQ(entries[i]->icon().cacheKey(), commands[i]->icon().cacheKey());
            EXPECT_EQ(entries[i]->shortcut(), commands[i]->shortcut());
            EXPECT_EQ(entries[i]->isEnabled(), commands[i]->isEnabled());
        }
    }
    EXPECT_EQ(form->Refresh1->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(form->ActionList1->actions(),
              (QList<QAction *>{form->RefreshAction, form->RenameAction, form->IdentifyAction,
                                form->SetModesAction}));
}

TEST_F(CommandTest, PicturesStayCrispAtDoubleScale)
{
    for (int index : {0, 3, 4}) {
        // At a ratio of 2 a 24 pixel picture needs 24 * 2 = 48 device pixels. QIcon does not
        // enlarge a plain pixmap to the requested size, so a picture available only at 24 pixels
        // would come back smaller.
        const QPixmap picture = form->ImageList1[index].pixmap(QSize(24, 24), 2.0);
        EXPECT_EQ(picture.size(), QSize(48, 48)) << "picture " << index;
    }
    EXPECT_TRUE(form->SetModesAction->icon().isNull());
    EXPECT_EQ(form->RenameAction->icon().cacheKey(), form->ImageList1[0].cacheKey());
    EXPECT_EQ(form->RefreshAction->icon().cacheKey(), form->ImageList1[3].cacheKey());
    EXPECT_EQ(form->IdentifyAction->icon().cacheKey(), form->ImageList1[4].cacheKey());
}

} // namespace
