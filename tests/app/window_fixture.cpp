/*
 * Builds fake devices and prepares a fresh window over the fake library for each window test.
 * SetUp resets the shared fake state and the debug flag before it creates the window, and a test
 * may call createForm again to replace that window with one given other arguments. Calls and
 * console lines pile up until clearRecords; createForm empties the lines but not the calls.
 */
#include "window_fixture.h"

#include <QTreeWidget>

#include "tidewell/console_line.h"

fake_api::Device fake_device(const std::string &name, const std::vector<std::string> &interfaces,
                             Ttw_interface_type type)
{
    fake_api::Device device;
    device.name = name;
    for (const std::string &interfaceName : interfaces) {
        fake_api::Interface i;
        i.name = interfaceName;
        i.status.type_ = type;
        device.interfaces.push_back(i);
    }
    return device;
}

WindowTest::WindowTest() = default;
WindowTest::~WindowTest() = default;

void WindowTest::SetUp()
{
    ensure_application();
    fake_api::reset();
    init_called = false;
    GlobalDebug = false;
    watchdog_ = std::make_unique<ModalWatchdog>();
    createForm();
}

void WindowTest::TearDown()
{
    // The window goes first, while the mirror and the watchdog still stand. The mirror holds a
    // pointer to this fixture, so it must be dropped before the fixture is destroyed.
    form.reset();
    console_set_mirror({});
    watchdog_.reset();
}

void WindowTest::createForm(const QStringList &arguments)
{
    form.reset();
    lines.clear();
    form = std::make_unique<TTMainForm>(arguments);
    // The window mirrors lines into its console view; the test takes them over.
    console_set_mirror([this](const QString &line) { lines.push_back(line); });
}

QTreeWidgetItem *WindowTest::select(int device, int interface_)
{
    QTreeWidgetItem *node = form->DeviceTreeview->topLevelItem(device);
    if (interface_ >= 0)
        node = node->child(interface_);
    form->DeviceTreeview->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
    return node;
}

void WindowTest::clearRecords()
{
    fake_api::state().calls.clear();
    lines.clear();
}
