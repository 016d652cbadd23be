// The main window: device tree, detail list, console switch and the commands
// Refresh, Identify, Rename and Set modes.
#pragma once

#include <optional>

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QStringList>

#include "device_tree_node.h"
#include "device_tree_view.h"
#include "tidewell/types.h"

class CommandMenuEntry;
class ConsoleWindow;
class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Debug mode: set while the main window is created, from the command line.
extern bool GlobalDebug;
// The client library's initialisation has been attempted (also when it failed).
extern bool init_called;

class TTMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `arguments` are the command-line arguments after the program's own path.
    explicit TTMainForm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TTMainForm() override;

    QFrame *LogoPanel = nullptr;
    QLabel *ImageLogo = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QActionGroup *ActionList1 = nullptr;
    QAction *RefreshAction = nullptr;
    QPushButton *InitBtn = nullptr;
    QAction *RenameAction = nullptr;
    // The popup's entries follow their commands' caption, picture, shortcut
    // and enabled state, and run them.
    QMenu *DeviceTreeviewPopup = nullptr;
    CommandMenuEntry *Refresh1 = nullptr;
    CommandMenuEntry *Rename1 = nullptr;
    QAction *IdentifyAction = nullptr;
    CommandMenuEntry *Identify1 = nullptr;
    QAction *SetModesAction = nullptr;
    CommandMenuEntry *Setmodes1 = nullptr;
    QTimer *RefreshTimer = nullptr;
    QFrame *LeftPanel = nullptr;
    DeviceTreeView *DeviceTreeview = nullptr;
    QFrame *CenterPanel = nullptr;
    QSplitter *Splitter1 = nullptr;
    QTreeWidget *InterfaceDetailList = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *RefreshBtn = nullptr;
    QFrame *MessagePanel = nullptr;
    QLabel *MessageText = nullptr;
    QCheckBox *ConsoleCB = nullptr;
    // Pictures by index: 0 pencil, 3 circular arrow, 4 eye; 1 and 2 unused.
    QList<QIcon> ImageList1;
    QFrame *ButtonPanel = nullptr;
    QToolButton *BitBtn1 = nullptr;
    QToolButton *BitBtn2 = nullptr;
    QToolButton *BitBtn3 = nullptr;
    QToolButton *BitBtn4 = nullptr;

    void FormClose();
    void RefreshActionExecute();
    void ActionList1Update();
    void RenameActionExecute();
    void IdentifyActionExecute();
    void SetModesActionExecute();
    void FormShow();
    void RefreshTimerTimer();
    void DeviceTreeviewClick();
    void FormCreate(const QStringList &arguments);
    void ConsoleCBClick();
    void RefreshInterfaceDetailList();

    // Beyond the specified window, reached from the tree's popup menu only
    // (main_can_settings.cpp): the CAN settings dialog of one CAN, CAN FD or
    // CAN XL interface, named in the entry ("CAN settings of CAN FD 1…"). It
    // acts on the node right-clicked to open the popup, else on the selected
    // node; the specified entries act on the selected node, as before.
    QAction *CanSettingsAction = nullptr;
    CommandMenuEntry *CanSettings1 = nullptr;
    // Enables CanSettingsAction on a CAN interface node only, reading the
    // node's type, and names the node in its caption; runs when the popup
    // opens and before the command runs.
    void CanSettingsUpdate();
    void CanSettingsActionExecute();
    // The popup opens on `clicked` (null: on no node): the CAN settings entry
    // acts on it until the popup opens again or the selection changes.
    void CanSettingsPopupOn(QTreeWidgetItem *clicked);
    // After it (main_t1_dialogs.cpp), on the same node: the diagnostics
    // dialog of an Ethernet port ("Diagnostics of T1 0…") and the PLCA
    // settings dialog of a 10BASE-T1S port ("PLCA settings of T1S 2…").
    QAction *DiagnosticsAction = nullptr;
    CommandMenuEntry *Diagnostics1 = nullptr;
    // Enables DiagnosticsAction on an Ethernet interface node only and names the node.
    void DiagnosticsUpdate();
    void DiagnosticsActionExecute();
    QAction *PlcaSettingsAction = nullptr;
    CommandMenuEntry *PlcaSettings1 = nullptr;
    // Enables PlcaSettingsAction on a 10BASE-T1S node only and names the node.
    void PlcaSettingsUpdate();
    void PlcaSettingsActionExecute();

    ConsoleWindow *consoleWindow() const { return Console; }
    // The node the commands and the detail list act on: the current node when
    // it is selected, else the first selected node; null when none is selected.
    QTreeWidgetItem *selectedNode() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static constexpr int DefaultTimerInterval = 1000;  // from creation and after the first tick
    static constexpr int ShowTimerInterval = 500;      // from showing to the first tick

    // Construction (main_widgets.cpp).
    void buildButtonPanel();
    void buildDevicePage();
    void buildDebugPage();
    void buildMessageAndLogo();
    void buildActions();
    void buildPopup();
    // The node right-clicked for the popup; empty when none was, or the
    // selection or the tree has changed since.
    std::optional<NodeAddress> canSettingsPopupNode_;
    // The node the CAN settings entry acts on: the one right-clicked, else
    // the selected one; empty when there is neither.
    std::optional<NodeAddress> canSettingsTarget() const;
    // Empties the tree and fills it from a scan, in one update bracket; false
    // when the scan failed.
    bool rebuildDeviceTree();
    // Brings the enabled states up to date, then runs the command if enabled.
    void runCommand(QAction *action, void (TTMainForm::*handler)());
    // The CAN type of `target`, read from the library (a failed read writes
    // its diagnostic line); empty for anything but a CAN interface node.
    std::optional<Ttw_interface_type> canType(const std::optional<NodeAddress> &target);

    ConsoleWindow *Console = nullptr;
    bool shown_ = false;
};
