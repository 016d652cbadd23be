// The device tree's refresh, the refresh timer and the close step.
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include "update_bracket.h"
#include "window_fixture.h"

using fake_api::Call;
using fake_api::state;

namespace {

using RefreshTest = WindowTest;

// The forced status makes the first init fail with 101, yet that refresh goes on to scan, and the
// second refresh scans again without another init. What prevents the repeat is that an init was
// attempted, not that it succeeded.
TEST_F(RefreshTest, FirstRefreshInitialisesOnceAlsoAfterAFailedInit)
{
    state().forced_status["tw_client_init"] = TW_STATUS_NOT_CONNECTED;
    refresh();
    refresh();

    const auto names = fake_api::call_names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "tw_client_init"), 1);
    EXPECT_EQ(names.front(), "tw_client_init");
    EXPECT_EQ(std::count(names.begin(), names.end(), "tw_scan_for_devices"), 2);
    EXPECT_EQ(lines, std::vector<QString>{"tw_client_init -> 101"});
    EXPECT_TRUE(init_called);
}

TEST_F(RefreshTest, ReadsDevicesInOrderAndLabelsTheNodes)
{
    // Bench B has no interfaces, so its node must come out childless and the reads must still move
    // on to device 2. The bytes of "Bänk C" are compared with a QString made from the same
    // literal, which Qt reads as UTF-8, so the labels must be decoded that way too.
    state().devices = {fake_device("Bench A", {"ETH 1", "CAN B"}), fake_device("Bench B", {}),
                       fake_device("Bänk C", {"LIN"})};
    form->MessageText->setText("stale");
    refresh();

    // Reads go depth first: a device's name, its interface count, then that many interface names
    // before the next device. Bench B reports 0, so its count read is followed directly by the
    // name of device 2.
    const std::vector<Call> expected{
        {"tw_client_init", {}, {}},
        {"tw_scan_for_devices", {}, {}},
        {"tw_get_device_name", {0, 256}, {}},
        {"tw_get_num_interfaces", {0}, {}},
        {"tw_get_interface_name", {0, 0, 256}, {}},
        {"tw_get_interface_name", {0, 1, 256}, {}},
        {"tw_get_device_name", {1, 256}, {}},
        {"tw_get_num_interfaces", {1}, {}},
        {"tw_get_device_name", {2, 256}, {}},
        {"tw_get_num_interfaces", {2}, {}},
        {"tw_get_interface_name", {2, 0, 256}, {}},
    };
    EXPECT_EQ(state().calls, expected);
    EXPECT_TRUE(lines.empty());

    const QTreeWidget *tree = form->DeviceTreeview;
    EXPECT_EQ(top_labels(tree), (QStringList{"Bench A", "Bench B", "Bänk C"}));
    // A label is the name plus the interface's zero-based index within its own device, so
    // numbering restarts per device: LIN is #0 although two interfaces were read before it.
    EXPECT_EQ(child_labels(tree, 0), (QStringList{"ETH 1 (#0)", "CAN B (#1)"}));
    EXPECT_EQ(child_labels(tree, 1), QStringList{});
    EXPECT_EQ(child_labels(tree, 2), QStringList{"LIN (#0)"});
    EXPECT_EQ(tree->topLevelItem(2)->data(0, Qt::UserRole).toUInt(), 2u);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->data(0, Qt::UserRole).toUInt(), 1u);
    // Collapsed, nothing selected, the message cleared.
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(form->MessageText->text(), "");
}

TEST_F(RefreshTest, AFailedScanEmptiesTheTreeAndKeepsTheMessage)
{
    state().devices = {fake_device("Bench A", {"ETH 1"})};
    refresh();
    ASSERT_EQ(form->DeviceTreeview->topLevelItemCount(), 1);
    form->MessageText->setText("kept");
    clearRecords();

    state().forced_status["tw_scan_for_devices"] = TW_STATUS_NOT_CONNECTED;
    refresh();

    // The fake still holds Bench A, but a failed scan ends the refresh before a name or count is
    // read.
    EXPECT_EQ(fake_api::call_names(), std::vector<std::string>{"tw_scan_for_devices"});
    EXPECT_EQ(lines, std::vector<QString>{"Scan for devices failed, error=101 (TW_STATUS_NOT_CONNECTED)"});
    EXPECT_EQ(form->DeviceTreeview->topLevelItemCount(), 0);
    EXPECT_EQ(form->MessageText->text(), "kept");
}

TEST_F(RefreshTest, AScanFailureWithoutAStatusTextShowsTheDefaultText)
{
    state().forced_status["tw_scan_for_devices"] = 401;
    refresh();
    EXPECT_EQ(lines, std::vector<QString>{
                         "Scan for devices failed, error=401 (TW_STATUS_UNKNOWN_VALUE (401))"});
}

TEST_F(RefreshTest, NoDeviceShowsTheMessage)
{
    // The fixture's reset leaves no devices, so the scan succeeds and finds nothing: that gives a
    // message in the window, not a console line.
    refresh();
    EXPECT_EQ(form->MessageText->text(), "No Norvane Pellion interfaces found.");
    EXPECT_TRUE(lines.empty());
}

// Each name read starts empty: a failed read never borrows another node's name.
TEST_F(RefreshTest, FailedNameReadsGiveEmptyNamesAndTheRefreshGoesOn)
{
    state().devices = {fake_device("First", {"A0", "A1"}), fake_device("Second", {"B0", "B1"}),
                       fake_device("Third", {"C0"})};
    // args[0] is the device index and args[1] the interface index. The name of device 1 fails with
    // 202, interface 0 of each device fails with 100, and the other reads succeed.
    state().status_hook = [](const Call &call) -> Ttw_status {
        if (call.function == "tw_get_device_name" && call.args[0] != 0)
            return call.args[0] == 1 ? TW_STATUS_UNKNOWN_DEVICE : TW_STATUS_SUCCESS;
        if (call.function == "tw_get_interface_name" && call.args[1] == 0)
            return TW_STATUS_TIMED_OUT;
        return TW_STATUS_SUCCESS;
    };
    refresh();

    const QTreeWidget *tree = form->DeviceTreeview;
    // A name buffer left as it was would show here: Second would take over "A1", the last name
    // read before it. The "(#0)" suffix is added to an empty name as well, hence the leading
    // space.
    EXPECT_EQ(top_labels(tree), (QStringList{"First", "", "Third"}));
    EXPECT_EQ(child_labels(tree, 0), (QStringList{" (#0)", "A1 (#1)"}));
    EXPECT_EQ(child_labels(tree, 1), (QStringList{" (#0)", "B1 (#1)"}));
    EXPECT_EQ(child_labels(tree, 2), QStringList{" (#0)"});
    EXPECT_EQ(lines, (std::vector<QString>{"tw_get_interface_name -> 100", "tw_get_device_name -> 202",
                                           "tw_get_interface_name -> 100",
                                           "tw_get_interface_name -> 100"}));
    EXPECT_EQ(form->MessageText->text(), "");
}

TEST_F(RefreshTest, AFailedInterfaceCountGivesTheDeviceNoInterfaceNodes)
{
    state().devices = {fake_device("First", {"A0"}), fake_device("Second", {"B0"})};
    // Device 0 fails its count, so it keeps its node but A0 is not read, and the refresh still
    // goes on to device 1.
    state().status_hook = [](const Call &call) -> Ttw_status {
        return call.function == "tw_get_num_interfaces" && call.args[0] == 0 ? TW_STATUS_TIMED_OUT
                                                                              : TW_STATUS_SUCCESS;
    };
    refresh();

    EXPECT_EQ(top_labels(form->DeviceTreeview), (QStringList{"First", "Second"}));
    EXPECT_EQ(child_labels(form->DeviceTreeview, 0), QStringList{});
    EXPECT_EQ(child_labels(form->DeviceTreeview, 1), QStringList{"B0 (#0)"});
    EXPECT_EQ(lines, std::vector<QString>{"tw_get_num_interfaces -> 100"});
}

TEST_F(RefreshTest, TheTreeIsRebuiltInsideOneUpdateBracket)
{
    state().devices = {fake_device("First", {"A0", "A1"}), fake_device("Second", {"B0"})};
    QTreeWidget *tree = form->DeviceTreeview;
    int readsWhileRepaintable = 0;
    // Runs inside the library calls and counts those made while the tree could repaint. Zero at
    // the end means the bracket was opened before the scan, not merely before the first node. Init
    // is left out, so its place relative to the bracket stays open.
    state().status_hook = [&](const Call &call) -> Ttw_status {
        if (call.function != "tw_client_init" && tree->updatesEnabled())
            ++readsWhileRepaintable;
        return TW_STATUS_SUCCESS;
    };

    const int before = UpdateBracket::openedOn(tree);
    refresh();
    EXPECT_EQ(UpdateBracket::openedOn(tree), before + 1);
    EXPECT_EQ(readsWhileRepaintable, 0);
    EXPECT_TRUE(tree->updatesEnabled());

    // A failing scan takes the short way out of the refresh; the bracket must close there too, or
    // the tree would stay frozen.
    state().forced_status["tw_scan_for_devices"] = TW_STATUS_TIMED_OUT;
    refresh();
    EXPECT_EQ(UpdateBracket::openedOn(tree), before + 2);
    EXPECT_TRUE(tree->updatesEnabled());
}

TEST_F(RefreshTest, TimerIntervalsFollowCreationShowAndTheFirstTick)
{
    EXPECT_TRUE(form->RefreshTimer->isActive());
    EXPECT_EQ(form->RefreshTimer->interval(), 1000);
    EXPECT_EQ(form->RefreshTimer->timerType(), Qt::PreciseTimer);  // no coarse slack
    form->show();
    EXPECT_EQ(form->RefreshTimer->interval(), 500);
    EXPECT_TRUE(form->RefreshTimer->isActive());

    form->RefreshTimerTimer();  // the tree is empty: a refresh runs
    // The record reaches back to SetUp, so a single init and a single scan also show that creating
    // and showing the window call nothing.
    EXPECT_EQ(fake_api::call_names(),
              (std::vector<std::string>{"tw_client_init", "tw_scan_for_devices"}));
    EXPECT_EQ(form->RefreshTimer->interval(), 1000);
    EXPECT_TRUE(form->RefreshTimer->isActive());
}

TEST_F(RefreshTest, TimerRescansOnlyAnEmptyTree)
{
    form->RefreshTimerTimer();
    EXPECT_EQ(form->MessageText->text(), "No Norvane Pellion interfaces found.");

    state().devices = {fake_device("Late", {"A0"})};
    // The first tick found nothing and left the tree empty, so this one scans again and the
    // message goes away.
    form->RefreshTimerTimer();
    EXPECT_EQ(top_labels(form->DeviceTreeview), QStringList{"Late"});
    EXPECT_EQ(form->MessageText->text(), "");

    clearRecords();
    form->RefreshTimerTimer();
    form->RefreshTimerTimer();
    EXPECT_TRUE(state().calls.empty());
    EXPECT_EQ(form->RefreshTimer->interval(), 1000);
}

// No init has run here, yet closing still calls shutdown, exactly once.
TEST_F(RefreshTest, ClosingShutsTheLibraryDownAlsoBeforeAnyRefresh)
{
    form->show();
    form->close();
    EXPECT_EQ(fake_api::call_names(), std::vector<std::string>{"tw_client_shutdown"});
}

} // namespace
