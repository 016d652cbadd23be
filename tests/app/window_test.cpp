// The window's arrangement, debug mode, console, tree behaviour and the ways
// that run Refresh.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "command_menu_entry.h"
#include "console_window.h"
#include "window_fixture.h"

using fake_api::state;

namespace {

using WindowLayout = WindowTest;

TEST_F(WindowLayout, CaptionRegionsAndControls)
{
    form->show();
    EXPECT_EQ(form->windowTitle(), "Norvane Pellion Parameter Setter");
    EXPECT_EQ(form->size(), QSize(1100, 640));
    EXPECT_EQ(form->font().family(), "Segoe UI");
    EXPECT_EQ(form->font().pointSize(), 9);

    EXPECT_EQ(form->ButtonPanel->height(), 57);
    EXPECT_EQ(form->ButtonPanel->y(), 0);
    EXPECT_EQ(form->MessagePanel->height(), 30);
    EXPECT_EQ(form->LogoPanel->height(), 40);
    // QRect::bottom() is y + height - 1, so a panel flush with the lower edge ends at the parent's
    // height minus 1. The message panel sits directly on the logo panel, hence its bottom plus 1
    // is the logo panel's y.
    EXPECT_EQ(form->LogoPanel->geometry().bottom(), form->centralWidget()->height() - 1);
    EXPECT_EQ(form->MessagePanel->geometry().bottom() + 1, form->LogoPanel->y());
    EXPECT_EQ(form->LeftPanel->width(), 401);
    EXPECT_EQ(form->Splitter1->handleWidth(), 3);

    EXPECT_EQ(form->ImageLogo->geometry(), QRect(16, 10, 153, 18));
    EXPECT_EQ(form->ImageLogo->pixmap().size(), QSize(102, 18));
    EXPECT_EQ(form->ImageLogo->cursor().shape(), Qt::PointingHandCursor);

    EXPECT_EQ(form->InterfaceDetailList->headerItem()->text(0), "Item");
    EXPECT_EQ(form->InterfaceDetailList->headerItem()->text(1), "Data");
    EXPECT_EQ(form->InterfaceDetailList->columnWidth(0), 200);
    EXPECT_EQ(form->DeviceTreeview->indentation(), 19);
    EXPECT_EQ(form->DeviceTreeview->editTriggers(), QAbstractItemView::NoEditTriggers);

    EXPECT_EQ(form->Button2->text(), "Scan for devices");
    EXPECT_EQ(form->InitBtn->text(), "Init");
    EXPECT_EQ(form->Button3->text(), "List devices");
    EXPECT_EQ(form->RefreshBtn->text(), "Refresh");
    EXPECT_EQ(form->Label1->text(), "Label1");
    EXPECT_EQ(form->ConsoleCB->text(), "Show Console");
    EXPECT_FALSE(form->ConsoleCB->isChecked());
    EXPECT_EQ(form->ListBox1->count(), 0);
}

TEST_F(WindowLayout, ShowingClearsTheStoredMessage)
{
    EXPECT_EQ(form->MessageText->text(), "MessageText");
    form->show();
    EXPECT_EQ(form->MessageText->text(), "");
}

TEST_F(WindowLayout, NormalModeHidesTheTabsAndKeepsTheDebugPageOutOfReach)
{
    form->show();
    EXPECT_FALSE(GlobalDebug);
    EXPECT_FALSE(form->PageControl1->tabBar()->isVisible());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    // Ctrl+Tab is QTabWidget's own key for the next page and needs no click on the tab bar, so
    // hiding the bar alone would not keep the debug page out of reach.
    QTest::keyClick(form->PageControl1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
}

TEST_F(WindowLayout, DebugModeShowsBothTabsWithTheDevicePageActive)
{
    createForm({"x", "--debug"});
    form->show();
    EXPECT_TRUE(GlobalDebug);
    EXPECT_TRUE(form->PageControl1->tabBar()->isVisible());
    EXPECT_EQ(form->PageControl1->tabText(0), "TabSheet1");
    EXPECT_EQ(form->PageControl1->tabText(1), "TabSheet2");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_TRUE(form->PageControl1->isTabEnabled(1));
}

TEST_F(WindowLayout, TheInertDebugButtonsCallNothing)
{
    createForm({"-d"});
    form->show();
    form->Button2->click();
    form->InitBtn->click();
    form->Button3->click();
    form->ImageLogo->setFocus();
    QTest::mouseClick(form->ImageLogo, Qt::LeftButton);
    // createForm leaves the call record as it is, so this also covers replacing the fixture's
    // first window and showing the new one.
    EXPECT_TRUE(state().calls.empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(WindowLayout, EveryWayToRefreshRunsTheSameRefresh)
{
    createForm({"-d"});
    form->show();
    form->RefreshTimer->stop();  // only the ways under test may scan
    form->activateWindow();
    // Qt fires a window's shortcut only while that window is active, so the F5 step below depends
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Counts over the whole record, which is not cleared between the steps, so each way to refresh
    // must add exactly one.
    const auto scans = [] {
        const auto names = fake_api::call_names();
        return std::count(names.begin(), names.end(), "tw_scan_for_devices");
    };

    form->BitBtn1->click();
    EXPECT_EQ(scans(), 1);
    form->RefreshBtn->click();
    EXPECT_EQ(scans(), 2);
    form->Refresh1->trigger();
    QCoreApplication::processEvents();  // the entry runs its command once the menu is done
    EXPECT_EQ(scans(), 3);
    QTest::keyClick(form.get(), Qt::Key_F5);
    EXPECT_EQ(scans(), 4);
    EXPECT_EQ(form->RefreshAction->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(WindowLayout, TheConsoleStartsHiddenWithItsFirstLine)
{
    ConsoleWindow *console = form->consoleWindow();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->isVisible());
    EXPECT_EQ(console->toPlainText(), "Console window");
}

TEST_F(WindowLayout, ShowConsoleShowsAndHidesItAndClosingItUnchecksTheBox)
{
    createForm({"-D"});
    form->show();
    ConsoleWindow *console = form->consoleWindow();
    // A QCheckBox reacts to clicks on its box and text, not on the empty space beside them. A
    // point 5 pixels from the left edge hits the box however wide the widget is.
    QTest::mouseClick(form->ConsoleCB, Qt::LeftButton, {}, QPoint(5, form->ConsoleCB->height() / 2));
    EXPECT_TRUE(form->ConsoleCB->isChecked());
    EXPECT_TRUE(console->isVisible());

    form->ConsoleCB->click();
    EXPECT_FALSE(console->isVisible());

    form->ConsoleCB->click();
    ASSERT_TRUE(console->isVisible());
    // Closing the console by itself must feed back into the checkbox; otherwise the box would stay
    // checked with no console shown, and the next click would uncheck it instead of bringing the
    // console back.
    console->close();
    EXPECT_FALSE(console->isVisible());
    EXPECT_FALSE(form->ConsoleCB->isChecked());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(WindowLayout, ClosingTheMainWindowEndsTheProgramAlsoWithTheConsoleShown)
{
    createForm({"-d"});
    form->show();
    form->ConsoleCB->click();
    ASSERT_TRUE(form->consoleWindow()->isVisible());

    // The message loop must end by itself once the main window closes.
    QTimer closer;
    // With a zero interval the close runs from inside exec(), once the loop has started. The
    // console is still open then and must not keep the loop alive.
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, form.get(), [this] { form->close(); });
    // Turns a hang into a failure: if the loop still runs after 3 seconds, exec() returns 7
    // instead of 0.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    closer.start(0);
    giveUp.start(3000);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(WindowLayout, ConsoleLinesReachTheConsoleWindow)
{
    // The fixture took the mirror over; give it back to the window.
    form->consoleWindow()->attach();
    state().forced_status["tw_scan_for_devices"] = TW_STATUS_TIMED_OUT;
    refresh();
    // The successful init adds no line, so the failed scan's line comes directly after the opening
    // one. The attach() has to precede the refresh, or the line would go to the fixture's list
    // instead.
    EXPECT_EQ(form->consoleWindow()->toPlainText(),
              "Console window\nScan for devices failed, error=100 (TW_STATUS_TIMED_OUT)");
}

// Starts each test with two devices, First with two interfaces and Second with one, in an active
// window. The tree is filled before the window shows, and a timer tick leaves a filled tree alone,
// so no rescan replaces the nodes while a test holds them.
class TreeBehaviour : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state().devices = {fake_device("First", {"A0", "A1"}), fake_device("Second", {"B0"})};
        refresh();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QPoint centreOf(QTreeWidgetItem *node)
    {
        // The rectangle is in viewport coordinates, which is why the clicks go to tree->viewport()
        // and not to the tree. A node under a collapsed parent has no usable rectangle, so expand
        // the parent first.
        return form->DeviceTreeview->visualItemRect(node).center();
    }
};

TEST_F(TreeBehaviour, CtrlClickAddsToTheSelection)
{
    QTreeWidget *tree = form->DeviceTreeview;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree->topLevelItem(0)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(tree->topLevelItem(1)));
    EXPECT_EQ(tree->selectedItems().size(), 2);
}

TEST_F(TreeBehaviour, ARightClickLeavesTheSelectionAlone)
{
    QTreeWidget *tree = form->DeviceTreeview;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree->topLevelItem(0)));
    // Qt's item views let a right press select by default, so the tree has to suppress that:
    // Second is under the pointer, but First must stay the one selected.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, centreOf(tree->topLevelItem(1)));
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->selectedItems().first(), tree->topLevelItem(0));
}

TEST_F(TreeBehaviour, AClickOnANodeFillsTheDetailList)
{
    QTreeWidget *tree = form->DeviceTreeview;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree->topLevelItem(1)));
    EXPECT_EQ(rows_of(form->InterfaceDetailList).last(), "Device id=1");
}

TEST_F(TreeBehaviour, EveryClickInTheTreeReadsTheSelectedNode)
{
    enum class Where { ExpandButton, EmptySpace };
    struct Case {
        const char *name;
        bool secondSelected;  // else nothing is selected
        Where where;
        std::vector<std::string> calls;  // of the refill; none leaves the rows alone
    };
    const std::vector<std::string> deviceView{"tw_identify_device", "tw_get_firmware_ean",
                                              "tw_get_hardware_ean", "tw_get_serial_number",
                                              "tw_get_firmware_version"};
    // The rows come from the selected node, not from the one under the pointer: expanding First
    // while Second is selected reads Second again, so the last row is "Device id=1". With nothing
    // selected, no library call is made and the rows stay.
    const Case cases[] = {
        {"expand button, another node selected", true, Where::ExpandButton, deviceView},
        {"expand button, nothing selected", false, Where::ExpandButton, {}},
        {"empty space, nothing selected", false, Where::EmptySpace, {}},
        // A click on empty space clears the selection first.
        {"empty space, another node selected", true, Where::EmptySpace, {}},
    };
    QTreeWidget *tree = form->DeviceTreeview;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the tree keeps one case from leaking into the next: First would still be
        // expanded after the first case, and another click on its button would collapse it.
        refresh();  // collapsed, nothing selected
        form->InterfaceDetailList->clear();
        if (c.secondSelected)
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree->topLevelItem(1)));
        const QStringList rowsBefore = rows_of(form->InterfaceDetailList);
        clearRecords();

        const QRect first = tree->visualItemRect(tree->topLevelItem(0));
        // The expand button lies in the indentation to the left of the item's rectangle: with an
        // indentation of 19 the click lands 19 / 2 = 9 pixels left of it. The other point is 4
        // pixels above the viewport's lower edge, below the nodes.
        const QPoint at = c.where == Where::ExpandButton
                              ? QPoint(first.left() - tree->indentation() / 2, first.center().y())
                              : QPoint(first.center().x(), tree->viewport()->height() - 4);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(tree->topLevelItem(0)->isExpanded(), c.where == Where::ExpandButton);
        EXPECT_EQ(fake_api::call_names(), c.calls);
        // In the last case the preparing click filled the rows for Second and the click under test
        // clears the selection, yet those rows stay.
        if (c.calls.empty())
            EXPECT_EQ(rows_of(form->InterfaceDetailList), rowsBefore);
        else
            EXPECT_EQ(rows_of(form->InterfaceDetailList).last(), "Device id=1");
    }
}

TEST_F(TreeBehaviour, CtrlArrowsMovingTheCurrentNodeUpdateTheCommands)
{
    QTreeWidget *tree = form->DeviceTreeview;
    tree->expandAll();
    // Second and its interface B0 selected, B0 current: B0 is the node acted on.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centreOf(tree->topLevelItem(1)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(tree->topLevelItem(1)->child(0)));
    ASSERT_TRUE(form->SetModesAction->isEnabled());

    // Ctrl with an arrow moves the current node and leaves the selection as it was, so no
    // selection change is signalled. The commands must therefore follow the current node too: the
    // device Second disables this one, the interface B0 enables it.
    QTest::keyClick(tree, Qt::Key_Up, Qt::ControlModifier);  // current: Second, still selected
    EXPECT_EQ(tree->selectedItems().size(), 2);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
    EXPECT_FALSE(form->SetModesAction->isEnabled());
    QTest::keyClick(tree, Qt::Key_Down, Qt::ControlModifier);  // back to B0
    EXPECT_TRUE(form->SetModesAction->isEnabled());
}

TEST_F(TreeBehaviour, TheSelectionIsNotShownWithoutFocus)
{
    const QPalette palette = form->DeviceTreeview->palette();
    // A selected row is painted in the highlight colour; with that equal to the base colour in the
    // inactive group, the row blends into the background.
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Inactive, QPalette::Base));
}

} // namespace

namespace {

TEST_F(WindowLayout, TabVisitsEveryControlInReadingOrderBothWays)
{
    const QStringList toolbar{"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"};
    const QStringList devicePage{"DeviceTreeview", "InterfaceDetailList"};
    const QStringList debugPage{"Button2", "RefreshBtn", "InitBtn", "ListBox1", "Button3", "ConsoleCB"};
    const QString tabStrip = QStringLiteral("qt_tabwidget_tabbar");
    struct Case {
        const char *name;
        QStringList arguments;
        bool interfaceSelected;  // else nothing is, and only Refresh is enabled
        bool onDebugPage;
        QStringList order;       // from BitBtn1 round to the control before it
    };
    // With nothing selected, BitBtn2 to BitBtn4 are disabled and Tab skips them, which leaves 3
    // stops. The tab strip joins the chain in debug mode alone, giving 4 + 1 + 2 = 7 stops on the
    // device page and 4 + 1 + 6 = 11 on the debug page.
    const Case cases[] = {
        {"normal mode, nothing selected", {}, false, false, QStringList{"BitBtn1"} + devicePage},
        {"normal mode, an interface selected", {}, true, false, toolbar + devicePage},
        {"debug mode, device page", {"-d"}, true, false, toolbar + QStringList{tabStrip} + devicePage},
        {"debug mode, debug page", {"-d"}, true, true, toolbar + QStringList{tabStrip} + debugPage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createForm(c.arguments);
        state().devices = {fake_device("Bench", {"ETH 0", "ETH 1"})};
        refresh();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        if (c.interfaceSelected)
            select(0, 1);
        if (c.onDebugPage)
            form->PageControl1->setCurrentWidget(form->TabSheet2);

        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            form->BitBtn1->setFocus();
            QStringList visited;
            // Notes the focus before each key press; the widget reached by the last press is added
            // after the loop, so a full circle gives one entry more than the order. Normal mode
            // with nothing selected gives BitBtn1, DeviceTreeview, InterfaceDetailList, BitBtn1.
            for (qsizetype step = 0; step < c.order.size(); ++step) {
                QWidget *focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                visited << focus->objectName();
                QTest::keyClick(focus, key);
            }
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            visited << QApplication::focusWidget()->objectName();
            // Round the whole chain and back to the first button.
            QStringList expected = c.order;
            // Shift+Tab starts at the same button, so the first entry stays and the rest is
            // reversed: BitBtn1, InterfaceDetailList, DeviceTreeview.
            if (key == Qt::Key_Backtab)
                std::reverse(expected.begin() + 1, expected.end());
            EXPECT_EQ(visited, expected + QStringList{"BitBtn1"})
                << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        }
    }
}

} // namespace
