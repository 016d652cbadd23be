// The main window's handlers: start, show and close, the refresh and its
// timer, the detail list and the commands. Construction: main_widgets.cpp.
#include "main.h"

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "console_window.h"
#include "debug_switch.h"
#include "detail_rows.h"
#include "device_listing.h"
#include "device_tree_node.h"
#include "eth_mode_set_form.h"
#include "modal_result.h"
#include "modal_run.h"
#include "rename_form.h"
#include "update_bracket.h"
#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/code_texts.h"
#include "tidewell/console_line.h"
#include "tidewell/diagnostic_line.h"

bool GlobalDebug = false;
bool init_called = false;

TTMainForm::~TTMainForm() = default;

void TTMainForm::FormCreate(const QStringList &arguments)
{
    GlobalDebug = debug_switch_in(arguments);
    Console = new ConsoleWindow(this);
    Console->attach();
    console_write_line(QStringLiteral("Console window"));
    Console->hide();
    connect(Console, &ConsoleWindow::closedByUser, this, [this] { ConsoleCB->setChecked(false); });
    ActionList1Update();
}

void TTMainForm::FormShow()
{
    MessageText->clear();
    if (!GlobalDebug) {
        // No tab strip and no way to switch pages: the debug page stays out of reach.
        PageControl1->tabBar()->hide();
        // The hidden strip would still take Tab's focus and keep it there.
        PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
        PageControl1->setFocusPolicy(Qt::NoFocus);
        for (int page = 0; page < PageControl1->count(); ++page) {
            if (PageControl1->widget(page) != TabSheet1)
                PageControl1->setTabEnabled(page, false);
        }
    }
    PageControl1->setCurrentWidget(TabSheet1);
    TabSheet1->setVisible(true);
    RefreshTimer->setInterval(ShowTimerInterval);
}

void TTMainForm::FormClose()
{
    tw_client_shutdown();
}

void TTMainForm::RefreshTimerTimer()
{
    if (DeviceTreeview->topLevelItemCount() == 0)
        RefreshActionExecute();
    // Only the first tick changes the interval (and so restarts the countdown).
    if (RefreshTimer->interval() != DefaultTimerInterval)
        RefreshTimer->setInterval(DefaultTimerInterval);
}

void TTMainForm::RefreshActionExecute()
{
    if (!init_called) {
        write_diagnostic_line("tw_client_init", tw_client_init());
        init_called = true;  // never retried, also after a failure
    }

    const bool scanned = rebuildDeviceTree();
    // The rebuild dropped the selection; Qt reports no selection change for it.
    ActionList1Update();
    if (!scanned)
        return;  // the tree stays empty and the message keeps its text

    MessageText->setText(DeviceTreeview->topLevelItemCount() == 0
                             ? QString::fromLatin1(kNoDevicesFoundText)
                             : QString());
}

bool TTMainForm::rebuildDeviceTree()
{
    UpdateBracket bracket(DeviceTreeview);
    DeviceTreeview->clear();
    canSettingsPopupNode_.reset();  // its node is gone
    const DeviceScan scan = read_device_listing();
    if (scan.scanStatus != TW_STATUS_SUCCESS)
        return false;

    QList<QTreeWidgetItem *> deviceNodes;
    deviceNodes.reserve(qsizetype(scan.devices.size()));
    for (const DeviceListing &device : scan.devices) {
        QTreeWidgetItem *deviceNode = make_device_node(device.index, device.name);
        for (const InterfaceListing &interface_ : device.interfaces)
            make_interface_node(deviceNode, interface_.index, interface_.label);
        deviceNodes.append(deviceNode);
    }
    // Nodes go in collapsed; nothing is expanded or selected.
    DeviceTreeview->addTopLevelItems(deviceNodes);
    return true;
}

void TTMainForm::ConsoleCBClick()
{
    if (ConsoleCB->isChecked()) {
        Console->show();
        Console->raise();
    } else {
        Console->hide();
    }
}

QTreeWidgetItem *TTMainForm::selectedNode() const
{
    QTreeWidgetItem *current = DeviceTreeview->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem *> selected = DeviceTreeview->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TTMainForm::DeviceTreeviewClick()
{
    RefreshInterfaceDetailList();
}

void TTMainForm::RefreshInterfaceDetailList()
{
    const std::optional<NodeAddress> node = node_address(selectedNode());
    if (!node)
        return;  // nothing selected: no library call, the rows stay

    try {
        const std::vector<DetailRow> rows = node->isDevice
                                                ? read_device_detail_rows(node->device)
                                                : read_interface_detail_rows(node->device, node->interface_);
        QList<QTreeWidgetItem *> items;
        for (const DetailRow &row : rows) {
            auto *item = new QTreeWidgetItem(QStringList{row.item, row.data});
            item->setToolTip(1, row.data);  // the whole text where the column cuts it
            items.append(item);
        }
        UpdateBracket bracket(InterfaceDetailList);
        InterfaceDetailList->clear();
        InterfaceDetailList->addTopLevelItems(items);
    } catch (const DetailReadError &error) {
        InterfaceDetailList->clear();
        InterfaceDetailList->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QStringLiteral("Error"), error.message()}));
    }
}

void TTMainForm::ActionList1Update()
{
    RenameAction->setEnabled(!DeviceTreeview->selectedItems().isEmpty());
    const std::optional<NodeAddress> node = node_address(selectedNode());
    IdentifyAction->setEnabled(node.has_value());
    SetModesAction->setEnabled(node.has_value() && !node->isDevice);
}

void TTMainForm::runCommand(QAction *action, void (TTMainForm::*handler)())
{
    ActionList1Update();
    if (action->isEnabled())
        (this->*handler)();
}

void TTMainForm::IdentifyActionExecute()
{
    const std::optional<NodeAddress> node = node_address(selectedNode());
    if (!node)
        return;
    if (node->isDevice)
        write_diagnostic_line("tw_identify_device", tw_identify_device(node->device));
    else
        write_diagnostic_line("tw_identify_interface",
                              tw_identify_interface(node->device, node->interface_));
}

void TTMainForm::RenameActionExecute()
{
    const std::optional<NodeAddress> node = node_address(selectedNode());
    if (!node)
        return;

    // Owned by the main window while it runs, destroyed however the command ends.
    const auto dialog = std::make_unique<TRenameFrm>(this);
    QString currentName;
    if (node->isDevice) {
        write_diagnostic_line("tw_get_device_name",
                              tw_get_device_name_string(node->device, currentName));
        dialog->CurrentName = currentName;
        dialog->setWindowTitle(QStringLiteral("Rename device"));
        if (run_modal(*dialog) == ModalResultOK)
            write_diagnostic_line("tw_set_device_name",
                                  tw_set_device_name_string(node->device, dialog->NewName));
    } else {
        write_diagnostic_line("tw_get_interface_name",
                              tw_get_interface_name_string(node->device, node->interface_,
                                                           currentName));
        dialog->CurrentName = currentName;
        dialog->setWindowTitle(QStringLiteral("Rename interface"));
        if (run_modal(*dialog) == ModalResultOK)
            write_diagnostic_line("tw_set_interface_name",
                                  tw_set_interface_name_string(node->device, node->interface_,
                                                               dialog->NewName));
    }
}

void TTMainForm::SetModesActionExecute()
{
    const std::optional<NodeAddress> node = node_address(selectedNode());
    if (!node)
        return;

    const auto dialog = std::make_unique<TEthModeSetFrm>(this);
    // Always interface 0 of the node's device, whichever interface is selected.
    const uint16_t device = node->device;
    const uint16_t interface_ = 0;
    write_diagnostic_line("tw_get_device_name",
                          tw_get_device_name_string(device, dialog->deviceName));
    write_diagnostic_line("tw_get_interface_name",
                          tw_get_interface_name_string(device, interface_, dialog->interfaceName));
    // Without a configured word the dialog starts from 0; the service refuses
    // a word the interface cannot take, so OK at once cannot misconfigure it.
    uint16_t ethMode = 0;
    const Ttw_status modeStatus = tw_get_eth_interface_mode(device, interface_, &ethMode);
    write_diagnostic_line("tw_get_eth_interface_mode", modeStatus);
    if (modeStatus != TW_STATUS_SUCCESS)
        ethMode = 0;
    dialog->modes = ethMode;

    if (run_modal(*dialog) != ModalResultOK)
        return;
    if (dialog->modes > 0xFFFF) {
        // The dialog never produces such a word; refuse it rather than cut it.
        console_write_line(QStringLiteral("Set modes: mode word 0x%1 is out of range")
                               .arg(dialog->modes, 0, 16));
        return;
    }
    const Ttw_status writeStatus =
        tw_set_eth_interface_mode(device, interface_, static_cast<uint16_t>(dialog->modes));
    if (writeStatus != TW_STATUS_SUCCESS) {
        write_diagnostic_line("tw_set_eth_interface_mode", writeStatus);
        return;
    }
    RefreshInterfaceDetailList();  // for the selected node, which may not be interface 0
}

void TTMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TTMainForm::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}
