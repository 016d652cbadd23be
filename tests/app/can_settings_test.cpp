// The CAN settings command and its dialog against the fake library: the popup
// entry is enabled on CAN interface nodes only, the dialog shows what it read,
// OK writes the edits, and a refusal or a malformed edit keeps it open.
#include <algorithm>
#include <functional>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "can_settings_form.h"
#include "command_menu_entry.h"
#include "error_message.h"
#include "labelled_edit.h"
#include "modal_run.h"
#include "window_fixture.h"

using fake_api::Call;
using fake_api::state;

namespace {

// The interfaces of the one device, by index.
enum { Eth = 0, Can = 1, CanFd = 2, CanXl = 3, Lin = 4 };

// One device with an interface of each type, placed at the index its enum constant gives. The
// constants therefore serve both to select a node and as the interface argument in expected calls.
class CanSettingsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state().devices = {fake_device("Bench", {"ETH 0", "CAN 1", "FD 2", "XL 3", "LIN 4"})};
        // In the order of the enum above, since the loop assigns by index.
        const Ttw_interface_type types[] = {TW_INTERFACE_T1, TW_INTERFACE_CAN, TW_INTERFACE_CAN_FD,
                                            TW_INTERFACE_CAN_XL, TW_INTERFACE_LIN};
        for (int i = 0; i < 5; ++i)
            state().devices[0].interfaces[i].status.type_ = types[i];
        auto &fd = state().devices[0].interfaces[CanFd];
        // Bit rates are in bit/s, sample points in tenths of a percent and the restart delay in
        // milliseconds: 500'000, 875 and 100 appear in the dialog as "500 kbit/s", "87.5 %" and
        // "100 ms".
        fd.can_settings = {sizeof(Ttw_can_settings), 500'000, 875, 2'000'000, 750, 100};
        fd.can_bus = {sizeof(Ttw_can_bus_state), TW_CAN_STATE_ERROR_WARNING, 97, 3};
        auto &classic = state().devices[0].interfaces[Can];
        // Zeros in the data phase mean that there is none, and a zero restart delay means that
        // automatic restart is off; ClassicCanHasNoDataPhase relies on both.
        classic.can_settings = {sizeof(Ttw_can_settings), 250'000, 800, 0, 0, 0};
        classic.can_bus = {sizeof(Ttw_can_bus_state), TW_CAN_STATE_ERROR_ACTIVE, 0, 0};
        // Comes after the devices are filled in, so that the window takes up these and not the
        // ones of the base fixture.
        refresh();
        clearRecords();
    }
    void TearDown() override
    {
        // Both hooks may hold references to locals of a test, so they go before the window does.
        set_modal_run_hook({});
        set_error_message_hook({});
        WindowTest::TearDown();
    }

    // Every run of the dialog is answered by `answer`, on the dialog shown
    // (so it has read the interface); the runs are counted.
    int runs = 0;
    // Installs a hook in place of the modal run. It keeps its own copy of `answer`, so a lambda
    // passed as a temporary stays usable until TearDown() removes the hook.
    void answerWith(std::function<int(TCanSettingsFrm &)> answer)
    {
        set_modal_run_hook([this, answer](QDialog &dialog) {
            ++runs;
            // Gives null for a dialog of another class. The expectation records that, and the
            // return of 2 then ends the run as a cancel before the pointer is used.
            auto *can = qobject_cast<TCanSettingsFrm *>(&dialog);
            EXPECT_NE(can, nullptr);
            if (!can)
                return 2;
            EXPECT_EQ(dialog.parent(), form.get());
            // Showing the dialog makes it read the interface, so this has to come before the
            // answer inspects or edits anything.
            dialog.show();
            const int result = answer(*can);
            dialog.hide();
            return result;
        });
    }

    // As from the popup: the menu opens (which brings the entry up to date)
    // and the entry is chosen; the command runs once the menu has returned.
    void openFromPopup()
    {
        // trigger() does nothing on a disabled action, so the entry must first be brought up to
        // date for the current selection.
        form->CanSettingsUpdate();
        form->CanSettings1->trigger();
        QCoreApplication::processEvents();
    }

    // Picks the recorded calls of one library function in the order they were made, so a test can
    // compare arguments and count without regard to other calls.
    std::vector<Call> callsOf(const char *function) const
    {
        std::vector<Call> found;
        std::copy_if(state().calls.begin(), state().calls.end(), std::back_inserter(found),
                     [&](const Call &c) { return c.function == function; });
        return found;
    }
};

// Covers the enabled state in three steps: for each kind of selection, for a selection that
// changes after the update, and for a type that cannot be read.
TEST_F(CanSettingsTest, EnabledOnCanInterfaceNodesOnly)
{
    struct Case {
        const char *name;
        int interface_;  // -1: the device node; -2: nothing selected
        bool enabled;
    };
    const Case cases[] = {
        {"nothing selected", -2, false}, {"device node", -1, false}, {"Ethernet", Eth, false},
        {"CAN", Can, true},              {"CAN FD", CanFd, true},    {"CAN XL", CanXl, true},
        {"LIN", Lin, false},
    };
    // Cancels any dialog that opens, so a command that wrongly runs is counted in `runs` instead
    // of blocking the test.
    answerWith([](TCanSettingsFrm &) { return 2; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.interface_ == -2)
            form->DeviceTreeview->clearSelection();
        else
            select(0, c.interface_);
        form->CanSettingsUpdate();
        // The action and the popup entry are checked separately, as both have to follow the
        // selection.
        EXPECT_EQ(form->CanSettingsAction->isEnabled(), c.enabled);
        EXPECT_EQ(form->CanSettings1->isEnabled(), c.enabled);
    }
    // None of these selections, not even an empty one, may cause a failed library call to be
    // reported.
    EXPECT_TRUE(lines.empty());

    // The command reads the type again before it runs: the selection moved
    // from a CAN node to an Ethernet one after the menu opened.
    select(0, Can);
    // The update is made while the CAN node is selected, which leaves the action enabled. The
    // trigger below thus reaches the command, and the command itself has to refuse and disable the
    // action.
    form->CanSettingsUpdate();
    select(0, Eth);
    form->CanSettingsAction->trigger();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(form->CanSettingsAction->isEnabled());

    // The type cannot be read: disabled, and the console says why.
    select(0, Can);
    // The fake library now answers this function with the forced status; its number, 101, is what
    // the console line must show.
    state().forced_status["tw_get_interface_status"] = TW_STATUS_NOT_CONNECTED;
    form->CanSettingsUpdate();
    EXPECT_FALSE(form->CanSettingsAction->isEnabled());
    EXPECT_EQ(lines, (std::vector<QString>{"tw_get_interface_status -> 101"}));
}

// Right-clicking a node the selection is not on: our own entry names that node
// and acts on it, while the specified entries still act on the selection and
// keep their captions. A new selection is what the entry acts on again.
TEST_F(CanSettingsTest, TheEntryNamesAndActsOnTheNodeRightClicked)
{
    form->show();
    QTreeWidgetItem *ethernet = select(0, Eth);
    QTreeWidgetItem *fd = ethernet->parent()->child(CanFd);
    const QPoint onFd = form->DeviceTreeview->visualItemRect(fd).center();
    ASSERT_EQ(form->DeviceTreeview->itemAt(onFd), fd);
    emit form->DeviceTreeview->customContextMenuRequested(onFd);
    form->DeviceTreeviewPopup->hide();
    EXPECT_EQ(form->selectedNode(), ethernet) << "the popup keeps the selection";
    EXPECT_EQ(form->CanSettings1->text(), QStringLiteral("CAN settings of FD 2\u2026"));
    EXPECT_TRUE(form->CanSettings1->isEnabled());
    EXPECT_EQ(form->Identify1->text(), QStringLiteral("Identify"));
    EXPECT_EQ(form->Setmodes1->text(), QStringLiteral("Set modes"));
    EXPECT_TRUE(form->Setmodes1->isEnabled()) << "Set modes follows the Ethernet node selected";

    QString shownFor;
    answerWith([&](TCanSettingsFrm &dialog) {
        shownFor = dialog.InterfaceNameText->text();
        return 2;
    });
    form->CanSettings1->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shownFor, "FD 2");
    EXPECT_EQ(callsOf("tw_get_can_settings"), (std::vector<Call>{{"tw_get_can_settings", {0, CanFd}, {}}}));

    // Right-clicking beside the nodes: the selected node again.
    select(0, Can);
    emit form->DeviceTreeview->customContextMenuRequested(QPoint(2, form->DeviceTreeview->viewport()->height() - 2));
    form->DeviceTreeviewPopup->hide();
    EXPECT_EQ(form->CanSettings1->text(), QStringLiteral("CAN settings of CAN 1\u2026"));
    // On the device node: nothing to act on.
    emit form->DeviceTreeview->customContextMenuRequested(
        form->DeviceTreeview->visualItemRect(ethernet->parent()).center());
    form->DeviceTreeviewPopup->hide();
    EXPECT_FALSE(form->CanSettings1->isEnabled());
    EXPECT_EQ(form->CanSettings1->text(), QStringLiteral("CAN settings\u2026"));
    // After a new selection the entry follows it. A name is shown as it is,
    // never as a menu mnemonic.
    select(0, CanXl);
    state().devices[0].interfaces[CanXl].name = "XL & 3";
    form->CanSettingsUpdate();
    EXPECT_EQ(form->CanSettings1->text(), QStringLiteral("CAN settings of XL && 3\u2026"));
}

TEST_F(CanSettingsTest, ShowsWhatItReadAndRefreshReadsAgain)
{
    select(0, CanFd);
    answerWith([](TCanSettingsFrm &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "CAN settings");
        EXPECT_EQ(dialog.DeviceNameText->text(), "Bench");
        EXPECT_EQ(dialog.InterfaceNameText->text(), "FD 2");
        const struct {
            LabelledEdit *field;
            const char *text;
        } shown[] = {
            {dialog.BitrateText, "500 kbit/s"},      {dialog.SamplePointText, "87.5 %"},
            {dialog.DataBitrateText, "2 Mbit/s"},    {dialog.DataSamplePointText, "75 %"},
            {dialog.RestartText, "100 ms"},          {dialog.BusStateText, "error-warning"},
            {dialog.ErrorCountersText, "tx 97, rx 3"},
            // The edits start from the settings in force.
            {dialog.BitrateEdit, "500 kbit/s"},      {dialog.SamplePointEdit, "87.5 %"},
            {dialog.DataBitrateEdit, "2 Mbit/s"},    {dialog.DataSamplePointEdit, "75 %"},
            {dialog.RestartEdit, "100"},
        };
        for (const auto &s : shown)
            EXPECT_EQ(s.field->text(), s.text) << s.field->accessibleName().toStdString();
        EXPECT_TRUE(dialog.DataBitrateEdit->isEnabled());
        EXPECT_TRUE(dialog.StatusText->text().isEmpty());
        EXPECT_EQ(dialog.focusWidget(), dialog.BitrateEdit);
        // OK takes the port off the bus for a moment, and the dialog says so.
        EXPECT_TRUE(dialog.OffBusNote->isVisible());
        EXPECT_NE(dialog.OffBusNote->text().indexOf(QStringLiteral("off the bus for a moment")), -1);

        // The bus goes passive; Refresh shows it and keeps what was typed.
        state().devices[0].interfaces[CanFd].can_bus.state = TW_CAN_STATE_ERROR_PASSIVE;
        state().devices[0].interfaces[CanFd].can_bus.tx_errors = 130;
        dialog.BitrateEdit->setText(QStringLiteral("1M"));
        dialog.RefreshBtn->click();
        EXPECT_EQ(dialog.BusStateText->text(), "error-passive");
        EXPECT_EQ(dialog.ErrorCountersText->text(), "tx 130, rx 3");
        EXPECT_EQ(dialog.BitrateEdit->text(), "1M");
        return 2;
    });
    openFromPopup();
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(callsOf("tw_get_can_settings").size(), 2u);
    EXPECT_EQ(callsOf("tw_get_can_bus_state"), (std::vector<Call>{{"tw_get_can_bus_state", {0, CanFd}, {}},
                                                                  {"tw_get_can_bus_state", {0, CanFd}, {}}}));
    EXPECT_TRUE(callsOf("tw_set_can_settings").empty()) << "Cancel writes nothing";
    EXPECT_TRUE(lines.empty());
}

TEST_F(CanSettingsTest, ClassicCanHasNoDataPhase)
{
    select(0, Can);
    answerWith([](TCanSettingsFrm &dialog) {
        EXPECT_EQ(dialog.DataBitrateText->text(), "(none)");
        EXPECT_EQ(dialog.DataSamplePointText->text(), "(none)");
        EXPECT_EQ(dialog.RestartText->text(), "never");
        EXPECT_FALSE(dialog.DataBitrateEdit->isEnabled());
        EXPECT_FALSE(dialog.DataSamplePointEdit->isEnabled());
        EXPECT_EQ(dialog.DataBitrateEdit->text(), "");
        dialog.BitrateEdit->setText(QStringLiteral("125k"));
        dialog.OK->click();
        return dialog.result();
    });
    openFromPopup();
    EXPECT_EQ(callsOf("tw_set_can_settings"),
              (std::vector<Call>{{"tw_set_can_settings", {0, Can, 125'000, 800, 0, 0, 0}, {}}}));
}

TEST_F(CanSettingsTest, OkWritesTheEditsAndARefusalOrAMalformedEditKeepsItOpen)
{
    struct Case {
        const char *name;
        Ttw_status writeStatus;      // what the library answers the write
        const char *reason;          // and the reason it gives
        const char *bitrate;         // typed into the bit rate edit
        bool written;                // the write call was made
        bool closed;                 // the dialog closed with OK
        QString statusText;          // shown in the dialog
        QString errorMessage;        // start of the error message box text; "" for none
        std::vector<QString> lines;  // console lines
    };
    const Case cases[] = {
        {"written", TW_STATUS_SUCCESS, "", "250k", true, true, "", "", {}},
        {"refused", TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "", "250k", true, false,
         "Writing the settings failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13)", "",
         {"tw_set_can_settings -> 13"}},
        {"refused with a reason", TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE, "the kernel refused the CAN settings",
         "250k", true, false,
         "Writing the settings failed: TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE (13): the kernel refused the CAN "
         "settings",
         "", {"tw_set_can_settings -> 13"}},
        {"malformed", TW_STATUS_SUCCESS, "", "fast", false, false, "", "Bit rate: \"fast\" is not a bit rate", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        select(0, CanFd);
        if (c.writeStatus != TW_STATUS_SUCCESS)
            state().forced_status["tw_set_can_settings"] = c.writeStatus;
        state().refusal_reason = c.reason;
        QString message;
        set_error_message_hook([&](QWidget *, const QString &text) { message = text; });
        bool stayedOpen = false;
        QString statusShown;
        answerWith([&](TCanSettingsFrm &dialog) {
            dialog.BitrateEdit->setText(QString::fromLatin1(c.bitrate));
            dialog.SamplePointEdit->clear();  // the controller's default
            dialog.DataBitrateEdit->setText(QStringLiteral("1M"));
            dialog.DataSamplePointEdit->setText(QStringLiteral("80"));
            dialog.RestartEdit->clear();  // no automatic restart
            dialog.OK->click();
            stayedOpen = dialog.isVisible();
            statusShown = dialog.StatusText->text();
            if (stayedOpen)
                dialog.CancelBtn->click();
            return dialog.result();
        });
        openFromPopup();

        const std::vector<Call> writes = callsOf("tw_set_can_settings");
        if (c.written)
            EXPECT_EQ(writes, (std::vector<Call>{{"tw_set_can_settings", {0, CanFd, 250'000, 0, 1'000'000, 800, 0}, {}}}));
        else
            EXPECT_TRUE(writes.empty());
        EXPECT_EQ(stayedOpen, !c.closed);
        EXPECT_EQ(statusShown, c.statusText);
        if (c.errorMessage.isEmpty())
            EXPECT_EQ(message, QString());
        else
            EXPECT_TRUE(message.startsWith(c.errorMessage)) << message.toStdString();
        EXPECT_EQ(lines, c.lines);
        const Ttw_can_settings &stored = state().devices[0].interfaces[CanFd].can_settings;
        EXPECT_EQ(stored.bitrate, c.closed ? 250'000u : 500'000u);
        TearDown();
    }
}

// The two reads fail independently: the bus state is still read after the settings could not be,
// and both failures are reported, joined by "; " in the dialog and on a line each in the console.
TEST_F(CanSettingsTest, FailedReadsAreShownAndWrittenToTheConsole)
{
    select(0, CanXl);
    state().forced_status["tw_get_can_settings"] = TW_STATUS_NOT_CONNECTED;
    state().forced_status["tw_get_can_bus_state"] = TW_STATUS_TIMED_OUT;
    answerWith([](TCanSettingsFrm &dialog) {
        // A failed read leaves its fields empty instead of showing zeros that could pass for real
        // settings.
        EXPECT_EQ(dialog.BitrateText->text(), "");
        EXPECT_EQ(dialog.BusStateText->text(), "");
        EXPECT_EQ(dialog.BitrateEdit->text(), "");
        EXPECT_TRUE(dialog.StatusText->text().startsWith(
            "Reading the settings failed: TW_STATUS_NOT_CONNECTED (101); Reading the bus state failed: "))
            << dialog.StatusText->text().toStdString();
        return 2;
    });
    openFromPopup();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "tw_get_can_settings -> 101");
    EXPECT_TRUE(lines[1].startsWith("tw_get_can_bus_state -> "));
}

TEST_F(CanSettingsTest, EveryControlIsNamedAndThePopupEntryReturnsAtOnce)
{
    TCanSettingsFrm dialog(form.get());
    QStringList names;
    for (QWidget *control : dialog.findChildren<QWidget *>()) {
        if (!(control->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr);
        const QString name = iface->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << control->metaObject()->className();
        names << name;
    }
    EXPECT_EQ(names.size(), 15);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 15) << "two controls share a name";

    // Pressed through the accessibility interface, the entry returns before
    // the dialog runs.
    select(0, Can);
    form->CanSettingsUpdate();
    answerWith([](TCanSettingsFrm &) { return 2; });
    QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(form->DeviceTreeviewPopup);
    ASSERT_NE(popup, nullptr);
    QAccessibleInterface *entry =
        popup->child(int(form->DeviceTreeviewPopup->actions().indexOf(form->CanSettings1)));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("CAN settings of CAN 1\u2026"));
    entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs, 0) << "the caller waited for the dialog";
    const QDeadlineTimer deadline(5000);
    while (runs == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(runs, 1);
}

} // namespace
