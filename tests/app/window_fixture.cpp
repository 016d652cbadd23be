#include "window_fixture.h"

#include <QApplication>
#include <QTreeWidget>

#include "tidewell/console_line.h"

void ensure_application()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "app_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole test program
}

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

QStringList top_labels(const QTreeWidget *tree)
{
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        labels << tree->topLevelItem(i)->text(0);
    return labels;
}

QStringList child_labels(const QTreeWidget *tree, int top)
{
    QStringList labels;
    const QTreeWidgetItem *node = tree->topLevelItem(top);
    for (int i = 0; i < node->childCount(); ++i)
        labels << node->child(i)->text(0);
    return labels;
}

QStringList rows_of(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
    return rows;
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
