#include "main.h"

#include <memory>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "EthModeSetForm.h"
#include "RenameForm.h"
#include "console_window.h"
#include "debug_switch.h"
#include "detail_rows.h"
#include "device_listing.h"
#include "device_tree_view.h"
#include "device_tree_node.h"
#include "modal_result.h"
#include "modal_run.h"
#include "update_bracket.h"
#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/console_line.h"
#include "tidewell/diagnostic_line.h"

bool GlobalDebug = false;
bool init_called = false;

namespace {

constexpr QSize ClientSize{1100, 640};
constexpr int DefaultTimerInterval = 1000;
constexpr int ShowTimerInterval = 500;

// Pictures of ImageList1 by index.
constexpr int PencilPicture = 0;
constexpr int ArrowPicture = 3;
constexpr int EyePicture = 4;

QFrame *makePanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

template <typename Widget>
Widget *placed(Widget *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QPushButton *inertButton(QWidget *parent, const char *name, const QString &caption, int left,
                         int top)
{
    return placed(new QPushButton(caption, parent), name, left, top, 137, 25);
}

QToolButton *commandButton(QWidget *parent, const char *name, QAction *action, int left,
                           bool withPicture)
{
    auto *button = placed(new QToolButton(parent), name, left, 11, 150, 30);
    button->setDefaultAction(action);
    button->setToolButtonStyle(withPicture ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    button->setIconSize(QSize(24, 24));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

TTMainForm::TTMainForm(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Norvane Pellion Parameter Setter"));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(9);
    setFont(font);

    ImageList1 = {QIcon(QStringLiteral(":/icons/pencil.svg")), QIcon(), QIcon(),
                  QIcon(QStringLiteral(":/icons/refresh.svg")),
                  QIcon(QStringLiteral(":/icons/eye.svg"))};

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    buildActions();
    buildButtonPanel();
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildDevicePage();
    buildDebugPage();
    buildMessageAndLogo();
    buildPopup();

    column->addWidget(ButtonPanel);
    column->addWidget(PageControl1, 1);
    column->addWidget(MessagePanel);
    column->addWidget(LogoPanel);

    // Enabled by default from creation on; FormShow shortens the first wait.
    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    RefreshTimer->setInterval(DefaultTimerInterval);
    // 500 ms and 1000 ms as given, not within Qt's default 5 % slack.
    RefreshTimer->setTimerType(Qt::PreciseTimer);
    connect(RefreshTimer, &QTimer::timeout, this, &TTMainForm::RefreshTimerTimer);
    RefreshTimer->start();

    // The client area, centred on the screen.
    QRect frame(QPoint(0, 0), ClientSize);
    if (const QScreen *s = screen())
        frame.moveCenter(s->availableGeometry().center());
    setGeometry(frame);

    FormCreate(arguments);
}

TTMainForm::~TTMainForm() = default;

void TTMainForm::buildActions()
{
    ActionList1 = new QActionGroup(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ActionList1->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);

    auto makeAction = [this](const char *name, const QString &caption, const QIcon &picture) {
        auto *action = new QAction(picture, caption, this);
        action->setObjectName(QLatin1String(name));
        ActionList1->addAction(action);
        addAction(action);  // shortcuts work anywhere in the main window
        return action;
    };
    RefreshAction = makeAction("RefreshAction", QStringLiteral("Refresh"), ImageList1[ArrowPicture]);
    RefreshAction->setShortcut(QKeySequence(Qt::Key_F5));
    RenameAction = makeAction("RenameAction", QStringLiteral("Rename"), ImageList1[PencilPicture]);
    IdentifyAction = makeAction("IdentifyAction", QStringLiteral("Identify"), ImageList1[EyePicture]);
    SetModesAction = makeAction("SetModesAction", QStringLiteral("Set modes"), QIcon());

    connect(RefreshAction, &QAction::triggered, this,
            [this] { runCommand(RefreshAction, &TTMainForm::RefreshActionExecute); });
    connect(RenameAction, &QAction::triggered, this,
            [this] { runCommand(RenameAction, &TTMainForm::RenameActionExecute); });
    connect(IdentifyAction, &QAction::triggered, this,
            [this] { runCommand(IdentifyAction, &TTMainForm::IdentifyActionExecute); });
    connect(SetModesAction, &QAction::triggered, this,
            [this] { runCommand(SetModesAction, &TTMainForm::SetModesActionExecute); });
}

void TTMainForm::buildButtonPanel()
{
    ButtonPanel = makePanel(centralWidget(), "ButtonPanel");
    ButtonPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ButtonPanel->setFixedHeight(57);
    BitBtn1 = commandButton(ButtonPanel, "BitBtn1", RefreshAction, 24, true);
    BitBtn2 = commandButton(ButtonPanel, "BitBtn2", IdentifyAction, 186, true);
    BitBtn3 = commandButton(ButtonPanel, "BitBtn3", RenameAction, 354, true);
    BitBtn4 = commandButton(ButtonPanel, "BitBtn4", SetModesAction, 522, false);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);
}

void TTMainForm::buildDevicePage()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *row = new QHBoxLayout(TabSheet1);
    row->setContentsMargins(0, 0, 0, 0);

    Splitter1 = new QSplitter(Qt::Horizontal, TabSheet1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    row->addWidget(Splitter1);

    LeftPanel = makePanel(Splitter1, "LeftPanel");
    auto *leftFill = new QVBoxLayout(LeftPanel);
    leftFill->setContentsMargins(0, 0, 0, 0);
    DeviceTreeview = new DeviceTreeView(LeftPanel);
    DeviceTreeview->setObjectName(QStringLiteral("DeviceTreeview"));
    DeviceTreeview->setHeaderHidden(true);
    DeviceTreeview->setColumnCount(1);
    DeviceTreeview->setIndentation(19);
    DeviceTreeview->setRootIsDecorated(true);
    DeviceTreeview->setUniformRowHeights(true);
    DeviceTreeview->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DeviceTreeview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DeviceTreeview->setContextMenuPolicy(Qt::CustomContextMenu);
    // The classic style draws the tree's lines and expand buttons.
    if (QStyle *lines = QStyleFactory::create(QStringLiteral("Windows"))) {
        lines->setParent(DeviceTreeview);
        DeviceTreeview->setStyle(lines);
    }
    // The selection is not shown while the tree lacks the focus.
    QPalette treePalette = DeviceTreeview->palette();
    treePalette.setColor(QPalette::Inactive, QPalette::Highlight,
                         treePalette.color(QPalette::Inactive, QPalette::Base));
    treePalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         treePalette.color(QPalette::Inactive, QPalette::Text));
    DeviceTreeview->setPalette(treePalette);
    leftFill->addWidget(DeviceTreeview);
    // Any click in the tree, on a node or not, reads the selected node.
    connect(DeviceTreeview, &DeviceTreeView::treeClicked, this, &TTMainForm::DeviceTreeviewClick);
    // The commands follow the selected node, which also changes when the
    // current node moves without the selection (Ctrl+arrow keys).
    connect(DeviceTreeview, &QTreeWidget::itemSelectionChanged, this, &TTMainForm::ActionList1Update);
    connect(DeviceTreeview, &QTreeWidget::currentItemChanged, this, &TTMainForm::ActionList1Update);
    connect(DeviceTreeview, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        ActionList1Update();
        DeviceTreeviewPopup->popup(DeviceTreeview->viewport()->mapToGlobal(at));
    });

    CenterPanel = makePanel(Splitter1, "CenterPanel");
    auto *centerFill = new QVBoxLayout(CenterPanel);
    centerFill->setContentsMargins(0, 0, 0, 0);
    InterfaceDetailList = new QTreeWidget(CenterPanel);
    InterfaceDetailList->setObjectName(QStringLiteral("InterfaceDetailList"));
    InterfaceDetailList->setColumnCount(2);
    InterfaceDetailList->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Data")});
    InterfaceDetailList->setRootIsDecorated(false);
    InterfaceDetailList->setItemsExpandable(false);
    InterfaceDetailList->setUniformRowHeights(true);
    InterfaceDetailList->setSortingEnabled(false);
    InterfaceDetailList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InterfaceDetailList->header()->setSectionsMovable(false);
    InterfaceDetailList->header()->setStretchLastSection(true);
    InterfaceDetailList->header()->resizeSection(0, 200);
    centerFill->addWidget(InterfaceDetailList);

    Splitter1->addWidget(LeftPanel);
    Splitter1->addWidget(CenterPanel);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({401, ClientSize.width() - 401 - 3});

    PageControl1->addTab(TabSheet1, QStringLiteral("TabSheet1"));
}

void TTMainForm::buildDebugPage()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // The first three buttons are inert: clicking them does nothing.
    Button2 = inertButton(TabSheet2, "Button2", QStringLiteral("Scan for devices"), 192, 8);
    InitBtn = inertButton(TabSheet2, "InitBtn", QStringLiteral("Init"), 37, 56);
    Button3 = inertButton(TabSheet2, "Button3", QStringLiteral("List devices"), 37, 111);
    ListBox1 = placed(new QListWidget(TabSheet2), "ListBox1", 224, 56, 561, 97);
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    Label1 = new QLabel(QStringLiteral("Label1"), TabSheet2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(280, 264);
    RefreshBtn = inertButton(TabSheet2, "RefreshBtn", RefreshAction->text(), 765, 16);
    connect(RefreshBtn, &QPushButton::clicked, RefreshAction, &QAction::trigger);
    ConsoleCB = placed(new QCheckBox(QStringLiteral("Show Console"), TabSheet2), "ConsoleCB", 37,
                       200, 97, 17);
    ConsoleCB->adjustSize();
    connect(ConsoleCB, &QCheckBox::clicked, this, &TTMainForm::ConsoleCBClick);
    PageControl1->addTab(TabSheet2, QStringLiteral("TabSheet2"));
}

void TTMainForm::buildMessageAndLogo()
{
    MessagePanel = makePanel(centralWidget(), "MessagePanel");
    MessagePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    MessagePanel->setFixedHeight(30);
    auto *messageRow = new QHBoxLayout(MessagePanel);
    messageRow->setContentsMargins(16, 0, 16, 0);
    MessageText = new QLabel(QStringLiteral("MessageText"), MessagePanel);
    MessageText->setObjectName(QStringLiteral("MessageText"));
    messageRow->addWidget(MessageText);
    messageRow->addStretch(1);

    LogoPanel = makePanel(centralWidget(), "LogoPanel");
    LogoPanel->setFixedHeight(40);
    LogoPanel->setFrameStyle(QFrame::NoFrame);
    LogoPanel->setAutoFillBackground(true);
    QPalette white = LogoPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    LogoPanel->setPalette(white);
    ImageLogo = placed(new QLabel(LogoPanel), "ImageLogo", 16, 10, 153, 18);
    ImageLogo->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
    ImageLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageLogo->setCursor(Qt::PointingHandCursor);
}

void TTMainForm::buildPopup()
{
    DeviceTreeviewPopup = new QMenu(this);
    DeviceTreeviewPopup->setObjectName(QStringLiteral("DeviceTreeviewPopup"));
    DeviceTreeviewPopup->setFont(font());
    // Set modes comes before Rename here, unlike on the toolbar.
    DeviceTreeviewPopup->addAction(RefreshAction);
    DeviceTreeviewPopup->addAction(IdentifyAction);
    DeviceTreeviewPopup->addAction(SetModesAction);
    DeviceTreeviewPopup->addAction(RenameAction);
}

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
                             ? QStringLiteral("No Norvane Pellion interfaces found.")
                             : QString());
}

bool TTMainForm::rebuildDeviceTree()
{
    UpdateBracket bracket(DeviceTreeview);
    DeviceTreeview->clear();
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
