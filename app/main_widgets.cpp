// The main window's construction: its controls, commands, popup menu and
// timer, placed and wired. The handlers are in main.cpp.
#include "main.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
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
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "command_button.h"
#include "command_menu_entry.h"
#include "first_window_geometry.h"

namespace {

// Also the base of the splitter's first sizes in buildDevicePage, so the panes add up to the width
// chosen here.
constexpr QSize ClientSize{1100, 640};
// The window manager's frame is known only once the window is shown; this
// allows for a usual title bar and border when the first size is chosen.
constexpr QMargins ExpectedFrame{4, 32, 4, 4};

// Pictures of ImageList1 by index.
constexpr int PencilPicture = 0;
// These index ImageList1 directly, so they must match the order in which the constructor fills it.
constexpr int ArrowPicture = 3;
constexpr int EyePicture = 4;

QFrame *makePanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

// Returns the same pointer with its own type, so a widget can be created, named, placed and stored
// in one expression. The position is relative to the parent and stays fixed, because no layout
// manages these widgets.
template <typename Widget>
Widget *placed(Widget *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Connects nothing itself; a caller that wants a reaction adds the connection, as buildDebugPage
// does for RefreshBtn.
QPushButton *inertButton(QWidget *parent, const char *name, const QString &caption, int left,
                         int top)
{
    return placed(new QPushButton(caption, parent), name, left, top, 137, 25);
}

QToolButton *commandButton(QWidget *parent, const char *name, QAction *action, int left,
                           bool withPicture)
{
    auto *button = placed(new CommandButton(action, parent), name, left, 11, 150, 30);
    button->setToolButtonStyle(withPicture ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    button->setIconSize(QSize(24, 24));
    // A QToolButton takes the focus by Tab only unless told otherwise; StrongFocus lets a click
    // give it the focus too.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// The order of the build calls matters. buildActions comes first because the toolbar, the debug
// page and the popup all take its action pointers. PageControl1 must exist before the two page
// builders add their tabs to it, and the device page is built first so that it becomes tab 0.
// FormCreate comes last, when the controls and the timer it may use are in place.
TTMainForm::TTMainForm(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Norvane Pellion Parameter Setter"));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(9);
    setFont(font);

    // The empty icons hold positions 1 and 2, so that the arrow stays at 3 and the eye at 4.
    // Removing them would shift both pictures and make the eye's index run past the end.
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
    PageControl1->setAccessibleName(QStringLiteral("Pages"));
    buildDevicePage();
    buildDebugPage();
    buildMessageAndLogo();
    buildPopup();

    column->addWidget(ButtonPanel);
    // The only row with a stretch factor, so it takes all the spare height. The other three are
    // fixed at 57, 30 and 40 pixels, which leaves 513 of a client height of 640 for the pages.
    column->addWidget(PageControl1, 1);
    column->addWidget(MessagePanel);
    column->addWidget(LogoPanel);

    // Enabled by default from creation on; FormShow shortens the first wait.
    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    RefreshTimer->setInterval(DefaultTimerInterval);
    // 500 ms and 1000 ms as given, not within Qt's default 5 % slack.
    RefreshTimer->setTimerType(Qt::PreciseTimer);
    // Timeouts are delivered by the event loop, so starting the timer here does not call the
    // handler during construction.
    connect(RefreshTimer, &QTimer::timeout, this, &TTMainForm::RefreshTimerTimer);
    RefreshTimer->start();

    // The client area, centred on the screen, smaller where the screen is.
    if (const QScreen *s = screen())
        setGeometry(first_window_geometry(ClientSize, ExpectedFrame, s->availableGeometry()));
    else
        resize(ClientSize);

    FormCreate(arguments);
}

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

    // Not one of ActionList1's commands: its own update reads the library.
    CanSettingsAction = new QAction(QStringLiteral("CAN settings\u2026"), this);
    CanSettingsAction->setObjectName(QStringLiteral("CanSettingsAction"));
    CanSettingsAction->setEnabled(false);
    connect(CanSettingsAction, &QAction::triggered, this, [this] {
        CanSettingsUpdate();
        if (CanSettingsAction->isEnabled())
            CanSettingsActionExecute();
    });
    DiagnosticsAction = new QAction(QStringLiteral("Diagnostics\u2026"), this);
    DiagnosticsAction->setObjectName(QStringLiteral("DiagnosticsAction"));
    DiagnosticsAction->setEnabled(false);
    connect(DiagnosticsAction, &QAction::triggered, this, [this] {
        DiagnosticsUpdate();
        if (DiagnosticsAction->isEnabled())
            DiagnosticsActionExecute();
    });
    PlcaSettingsAction = new QAction(QStringLiteral("PLCA settings\u2026"), this);
    PlcaSettingsAction->setObjectName(QStringLiteral("PlcaSettingsAction"));
    PlcaSettingsAction->setEnabled(false);
    connect(PlcaSettingsAction, &QAction::triggered, this, [this] {
        PlcaSettingsUpdate();
        if (PlcaSettingsAction->isEnabled())
            PlcaSettingsActionExecute();
    });
}

void TTMainForm::buildButtonPanel()
{
    ButtonPanel = makePanel(centralWidget(), "ButtonPanel");
    ButtonPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The buttons are placed by hand, so the panel's size hint does not account for them and the
    // column could squeeze it flat. They reach down to 41 pixels (11 + 30), which fits inside this
    // height.
    ButtonPanel->setFixedHeight(57);
    BitBtn1 = commandButton(ButtonPanel, "BitBtn1", RefreshAction, 24, true);
    BitBtn2 = commandButton(ButtonPanel, "BitBtn2", IdentifyAction, 186, true);
    BitBtn3 = commandButton(ButtonPanel, "BitBtn3", RenameAction, 354, true);
    // SetModesAction has an empty icon, so this button shows text only.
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
    DeviceTreeview->setAccessibleName(QStringLiteral("Device tree"));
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
    // A new selection is what our own entry acts on again.
    connect(DeviceTreeview, &QTreeWidget::itemSelectionChanged, this, [this] { canSettingsPopupNode_.reset(); });
    connect(DeviceTreeview, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        CanSettingsPopupOn(DeviceTreeview->itemAt(at));
        ActionList1Update();
        CanSettingsUpdate();
        DiagnosticsUpdate();
        PlcaSettingsUpdate();
        DeviceTreeviewPopup->popup(DeviceTreeview->viewport()->mapToGlobal(at));
    });

    CenterPanel = makePanel(Splitter1, "CenterPanel");
    auto *centerFill = new QVBoxLayout(CenterPanel);
    centerFill->setContentsMargins(0, 0, 0, 0);
    InterfaceDetailList = new QTreeWidget(CenterPanel);
    InterfaceDetailList->setObjectName(QStringLiteral("InterfaceDetailList"));
    InterfaceDetailList->setAccessibleName(QStringLiteral("Detail list"));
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

// Everything here sits at fixed coordinates without a layout, so the controls do not move or grow
// with the window.
void TTMainForm::buildDebugPage()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // The first three buttons are inert: clicking them does nothing.
    Button2 = inertButton(TabSheet2, "Button2", QStringLiteral("Scan for devices"), 192, 8);
    InitBtn = inertButton(TabSheet2, "InitBtn", QStringLiteral("Init"), 37, 56);
    Button3 = inertButton(TabSheet2, "Button3", QStringLiteral("List devices"), 37, 111);
    ListBox1 = placed(new QListWidget(TabSheet2), "ListBox1", 224, 56, 561, 97);
    // Each click toggles one row and leaves the others selected.
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox1->setAccessibleName(QStringLiteral("Debug list"));
    Label1 = new QLabel(QStringLiteral("Label1"), TabSheet2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(280, 264);
    // The caption is copied once, so a later change of the action's text would not show here.
    RefreshBtn = inertButton(TabSheet2, "RefreshBtn", RefreshAction->text(), 765, 16);
    connect(RefreshBtn, &QPushButton::clicked, RefreshAction, &QAction::trigger);
    ConsoleCB = placed(new QCheckBox(QStringLiteral("Show Console"), TabSheet2), "ConsoleCB", 37,
                       200, 97, 17);
    // Replaces the 97 by 17 size just given with one that fits the caption in the current font;
    // the position stays.
    ConsoleCB->adjustSize();
    // clicked is emitted for the user's clicks but not for setChecked, so code can set the box
    // without calling the handler.
    connect(ConsoleCB, &QCheckBox::clicked, this, &TTMainForm::ConsoleCBClick);
    // Tab follows the page as it reads: top to bottom, left to right.
    QWidget *const readingOrder[] = {Button2, RefreshBtn, InitBtn, ListBox1, Button3, ConsoleCB};
    // Each step links a widget to the one before it, hence the start at 1: six widgets give five
    // links. setTabOrder needs both widgets in the same window, which holds before addTab because
    // they are all children of TabSheet2.
    for (std::size_t i = 1; i < std::size(readingOrder); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);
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
    // Takes up the rest of the row, keeping the text at the left.
    messageRow->addStretch(1);

    LogoPanel = makePanel(centralWidget(), "LogoPanel");
    LogoPanel->setFixedHeight(40);
    LogoPanel->setFrameStyle(QFrame::NoFrame);
    // A child widget does not normally paint its own background, so the white set below would not
    // appear without this.
    LogoPanel->setAutoFillBackground(true);
    QPalette white = LogoPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    LogoPanel->setPalette(white);
    ImageLogo = placed(new QLabel(LogoPanel), "ImageLogo", 16, 10, 153, 18);
    ImageLogo->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
    ImageLogo->setAccessibleName(QStringLiteral("Norvane logo"));
    // The pixmap is drawn unscaled from the top left corner of the label.
    ImageLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageLogo->setCursor(Qt::PointingHandCursor);
}

void TTMainForm::buildPopup()
{
    DeviceTreeviewPopup = new QMenu(this);
    DeviceTreeviewPopup->setObjectName(QStringLiteral("DeviceTreeviewPopup"));
    DeviceTreeviewPopup->setFont(font());
    auto entry = [this](const char *name, QAction *command) {
        auto *item = new CommandMenuEntry(command, DeviceTreeviewPopup);
        item->setObjectName(QLatin1String(name));
        return item;
    };
    Refresh1 = entry("Refresh1", RefreshAction);
    Identify1 = entry("Identify1", IdentifyAction);
    Setmodes1 = entry("Setmodes1", SetModesAction);
    Rename1 = entry("Rename1", RenameAction);
    CanSettings1 = entry("CanSettings1", CanSettingsAction);
    Diagnostics1 = entry("Diagnostics1", DiagnosticsAction);
    PlcaSettings1 = entry("PlcaSettings1", PlcaSettingsAction);
    // Set modes comes before Rename here, unlike on the toolbar.
    DeviceTreeviewPopup->addActions({Refresh1, Identify1, Setmodes1, Rename1});
    DeviceTreeviewPopup->addSeparator();
    DeviceTreeviewPopup->addAction(CanSettings1);
    DeviceTreeviewPopup->addAction(Diagnostics1);
    DeviceTreeviewPopup->addAction(PlcaSettings1);
}
