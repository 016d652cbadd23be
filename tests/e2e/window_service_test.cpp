// The window's logic with the real client library against a real
// pellion-service: the tree, renames, link modes and a refused mode word.
#include <memory>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "eth_mode_set_form.h"
#include "rename_form.h"
#include "main.h"
#include "modal_run.h"
#include "modal_watchdog.h"
#include "namespace_links.h"
#include "service_fixture.h"
#include "test_application.h"
#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/console_line.h"
#include "tree_texts.h"

namespace {

// Two T1 ports cabled to each other, both auto-negotiating at first, and a CAN
// interface. The lower serial number leads when both roles are free.
constexpr char BenchConfig[] = R"(
[[device]]
name = "Bench Left"
serial = 100
firmware_version = "1.0"
firmware_ean = 4260123450014
hardware_ean = 4260123450021
  [[device.interface]]
  name = "Left T1"
  type = "T1"
  [[device.interface]]
  name = "Left CAN"
  type = "CAN"

[[device]]
name = "Bench Right"
serial = 200
firmware_version = "1.0"
firmware_ean = 4260123450038
hardware_ean = 4260123450045
  [[device.interface]]
  name = "Right T1"
  type = "T1"

[[cable]]
a = { serial = 100, interface = 0 }
b = { serial = 200, interface = 0 }
)";

// Looks up a row by the text in column 0 and returns column 1 of the first match. A missing row
// gives a text that names it, so a failed comparison tells an absent row from an empty value.
QString dataOf(const QTreeWidget *list, const QString &item)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == item)
            return list->topLevelItem(i)->text(1);
    }
    return QStringLiteral("<no row %1>").arg(item);
}

// Joins the real window to a running service. A test calls startWith once, then selects nodes and
// triggers actions as a user would, and reads the outcome from the tree, the detail list and the
// recorded console lines. Dialogs are answered by a hook instead of being operated.
class WindowServiceTest : public ::testing::Test {
protected:
    void startWith(const std::string &config)
    {
        // Widgets need the application object, so it comes first. The service is started before
        // the form exists, so the refresh at the end finds it answering.
        ensure_application();
        watchdog = std::make_unique<ModalWatchdog>();
        service = std::make_unique<ServiceFixture>(config);
        service->start();
        // Not a fixture member, so a value left by an earlier test would otherwise last into this
        // one.
        init_called = false;
        form = std::make_unique<TTMainForm>(QStringList{});
        // Installed before the refresh, so that lines written by the first contact with the
        // service are recorded too.
        console_set_mirror([this](const QString &line) { lines.push_back(line); });
        form->RefreshActionExecute();
    }

    void TearDown() override
    {
        // The order matters: the form closes while the service still runs, and the mirror, which
        // writes into this fixture's lines, is removed only after the form is gone but before the
        // fixture is destroyed.
        set_modal_run_hook({});
        // A test that was skipped before startWith has no form.
        if (form)
            form->FormClose();
        form.reset();
        console_set_mirror({});
        service.reset();
    }

    // A negative interface_ selects the device node itself. Making the node current does not count
    // as a click, so the click handler is called by hand.
    void select(int device, int interface_ = -1)
    {
        QTreeWidgetItem *node = form->DeviceTreeview->topLevelItem(device);
        ASSERT_NE(node, nullptr);
        if (interface_ >= 0)
            node = node->child(interface_);
        form->DeviceTreeview->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
        form->DeviceTreeviewClick();
    }

    // Answers the rename dialog with newName. The hook must be in place before the action is
    // triggered, because the dialog runs inside trigger(). Qt ignores trigger() on a disabled
    // action, so the selected node has to be one that allows renaming.
    void rename(int device, int interface_, const QString &newName)
    {
        select(device, interface_);
        // The name is captured by value because the hook stays installed after this method
        // returns, until the next one replaces it or TearDown clears it.
        set_modal_run_hook([newName](QDialog &dialog) {
            auto *renameForm = qobject_cast<TRenameFrm *>(&dialog);
            // Another dialog than the expected one is answered with 2, so it is not accepted by
            // mistake; 1 is the accepting answer.
            if (!renameForm)
                return 2;
            renameForm->NewName = newName;
            return 1;
        });
        form->RenameAction->trigger();
    }

    // Set modes from the node (device, interface_), answering the dialog with `word`.
    void setModes(int device, int interface_, uint32_t word)
    {
        // The node stays selected afterwards, so detail() then reads this interface and not the
        // one chosen before.
        select(device, interface_);
        set_modal_run_hook([word](QDialog &dialog) {
            auto *modesForm = qobject_cast<TEthModeSetFrm *>(&dialog);
            if (!modesForm)
                return 2;
            modesForm->modes = word;
            return 1;
        });
        form->SetModesAction->trigger();
    }

    // Reads the list for the node selected last; select the interface first.
    QString detail(const char *item) const
    {
        return dataOf(form->InterfaceDetailList, QLatin1String(item));
    }

    std::unique_ptr<ServiceFixture> service;
    std::unique_ptr<TTMainForm> form;
    // Console lines since startWith. The tests take an empty list as proof that no library call of
    // the window failed.
    std::vector<QString> lines;
    std::unique_ptr<ModalWatchdog> watchdog;
};

TEST_F(WindowServiceTest, TheDemoDevicesFillTheTreeWithTheServiceNames)
{
    startWith({});
    const QTreeWidget *tree = form->DeviceTreeview;
    ASSERT_GE(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Pellion T1 Switch 4");
    EXPECT_EQ(child_labels(tree, 0).first(), "T1 Port 1 (#0)");
    // The tree index doubles as the device number of the library, so this also checks that the
    // tree keeps the service's order.
    for (int d = 0; d < tree->topLevelItemCount(); ++d) {
        QString name;
        ASSERT_EQ(tw_get_device_name_string(uint16_t(d), name), TW_STATUS_SUCCESS);
        EXPECT_EQ(tree->topLevelItem(d)->text(0), name);
        uint16_t count = 0;
        ASSERT_EQ(tw_get_num_interfaces(uint16_t(d), &count), TW_STATUS_SUCCESS);
        EXPECT_EQ(tree->topLevelItem(d)->childCount(), count);
    }
    EXPECT_EQ(form->MessageText->text(), "");
    // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(lines.empty()) << lines.front().toStdString();

    select(0);
    EXPECT_EQ(detail("Device id"), "0");
    // The window shows the number in upper-case hexadecimal: 4260123450014 appears as 3DFE3251A9E.
    EXPECT_EQ(detail("Firmware EAN"), QString::number(4260123450014ull, 16).toUpper());
}

TEST_F(WindowServiceTest, RenamesShowAfterRefreshAndSurviveARestart)
{
    startWith(BenchConfig);
    // The first rename is for the device in row 1, the second for interface 1 of the device in row
    // 0. The umlaut also checks that a name outside ASCII survives the way to the service and
    // back.
    rename(1, -1, QStringLiteral("Prüfplatz Rechts"));
    rename(0, 1, QStringLiteral("Body CAN"));
    EXPECT_TRUE(lines.empty()) << lines.front().toStdString();
    // Not before the next Refresh.
    EXPECT_EQ(top_labels(form->DeviceTreeview), (QStringList{"Bench Left", "Bench Right"}));

    form->RefreshActionExecute();
    EXPECT_EQ(top_labels(form->DeviceTreeview), (QStringList{"Bench Left", "Prüfplatz Rechts"}));
    EXPECT_EQ(child_labels(form->DeviceTreeview, 0),
              (QStringList{"Left T1 (#0)", "Body CAN (#1)"}));

    // The refresh after the restart reads the names anew, so they must come from what the service
    // kept and not from the window.
    service->restart();
    form->RefreshActionExecute();
    EXPECT_EQ(top_labels(form->DeviceTreeview), (QStringList{"Bench Left", "Prüfplatz Rechts"}));
    EXPECT_EQ(child_labels(form->DeviceTreeview, 0)[1], "Body CAN (#1)");
}

// Each setModes call also moves the selection, so the checks after it describe the port just set.
// In the fixed pair 0x284 is 1000 with Leader and 0x184 is 1000 with Follower; in the negotiating
// pair 0x682 and 0x582 both offer 100, with Leader and Follower.
TEST_F(WindowServiceTest, FixedAndNegotiatedModesDecideTheLink)
{
    startWith(BenchConfig);
    select(0, 0);
    EXPECT_EQ(detail("Link state"), "Link up");  // both ends negotiate at first

    // Fixed against negotiating: no link.
    setModes(0, 0, 0x284);
    EXPECT_EQ(detail("Configured mode(s)"), "1000MBIT | FULL_DUPLEX | LINK_MODE_LEADER");
    EXPECT_EQ(detail("Link state"), "Link down");
    EXPECT_EQ(detail("Link mode"), "(link down)");

    // Both fixed, same speed, opposite roles: up, as configured.
    setModes(1, 0, 0x184);
    EXPECT_EQ(detail("Link state"), "Link up");
    EXPECT_EQ(detail("Link mode"), "1000MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER");

    // Both negotiating 100M only, roles forced opposite.
    setModes(0, 0, 0x682);
    setModes(1, 0, 0x582);
    EXPECT_EQ(detail("Configured mode(s)"), "100MBIT | FULL_DUPLEX | LINK_MODE_FOLLOWER | ANEG");
    EXPECT_EQ(detail("Link state"), "Link up");
    // Only the first three parts are compared; whatever the link mode lists after speed, duplex
    // and role is left open.
    EXPECT_EQ(detail("Link mode").split(" | ").mid(0, 3),
              (QStringList{"100MBIT", "FULL_DUPLEX", "LINK_MODE_FOLLOWER"}));
    // The same link seen from the other end must show the opposite role.
    select(0, 0);
    EXPECT_EQ(detail("Link mode").split(" | ").mid(0, 3),
              (QStringList{"100MBIT", "FULL_DUPLEX", "LINK_MODE_LEADER"}));
    EXPECT_TRUE(lines.empty()) << lines.front().toStdString();
}

TEST_F(WindowServiceTest, ARefusedModeWordLeavesTheDeviceAsItWasAndAnAcceptedOneLasts)
{
    startWith(BenchConfig);
    setModes(0, 0, 0x284);
    ASSERT_TRUE(lines.empty());
    const QString before = detail("Configured mode(s)");

    // Fixed mode with no speed and no role, as the dialog gives without a choice.
    setModes(0, 0, 0x80);
    // Fatal, because the next line reads lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith("tw_set_eth_interface_mode -> ")) << lines[0].toStdString();
    EXPECT_EQ(detail("Configured mode(s)"), before);

    // Asks the library directly, so a text the window merely failed to update cannot pass for an
    // unchanged device.
    uint16_t word = 0;
    ASSERT_EQ(tw_get_eth_interface_mode(0, 0, &word), TW_STATUS_SUCCESS);
    EXPECT_EQ(word, 0x284);

    // The accepted word outlives the service.
    service->restart();
    form->RefreshActionExecute();
    // Selected anew, so the detail list is filled from the restarted service.
    select(0, 0);
    EXPECT_EQ(detail("Configured mode(s)"), before);
}

} // namespace

// The window against the host backend: veth interfaces of a private network
// namespace that this test process enters.
TEST_F(WindowServiceTest, HostInterfacesFillTheTreeAndTheirLinkShows)
{
    // enter() returns an empty string on success, otherwise the reason, which becomes the skip
    // message. This and the links come before startWith, so the service finds the interfaces when
    // it starts.
    if (const std::string why = namespace_links::enter(); !why.empty())
        GTEST_SKIP() << why;
    namespace_links::create_veth("pt-a", "pt-b");
    namespace_links::create_veth("grp-1", "grp-2");
    // A veth end has a carrier only while its peer is up as well, so both are raised for the link
    // check. The other pair is only listed and stays down.
    namespace_links::set_up("pt-a", true);
    namespace_links::set_up("pt-b", true);
    startWith(R"(
[host]
interfaces = ["pt-*", "grp-*"]
[[host.group]]
name = "Bench pair"
interfaces = ["grp-*"]
)");
    const QTreeWidget *tree = form->DeviceTreeview;
    // The grouped interfaces appear once, under their group, although the host list matches them
    // too. The ungrouped ones each become a device of their own, with the interface as child 0.
    EXPECT_EQ(top_labels(tree), (QStringList{"Bench pair", "pt-a", "pt-b"}));
    EXPECT_EQ(child_labels(tree, 0), (QStringList{"grp-1 (#0)", "grp-2 (#1)"}));
    select(1, 0);
    EXPECT_EQ(detail("Type"), "10/100/1000 BASE-T Ethernet");
    EXPECT_EQ(detail("Link state"), "Link up");
    EXPECT_TRUE(lines.empty()) << lines.front().toStdString();
    // Removing one end of a veth pair removes its peer too, so one call per pair is enough.
    namespace_links::remove("pt-a");
    namespace_links::remove("grp-1");
}
