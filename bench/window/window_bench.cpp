// Refresh of 256 devices x 16 interfaces (4,352 nodes) against the in-process
// fake library, beside filling a bare QTreeWidget with the same items in the
// same run. Read the ratio of the two, not the absolute times.
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QStyleFactory>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "fake_client_api.h"
#include "device_listing.h"
#include "main.h"
#include "tidewell/console_line.h"

namespace {

constexpr int Devices = 256;
constexpr int InterfacesPerDevice = 16;

void fillFake()
{
    fake_api::reset();
    for (int d = 0; d < Devices; ++d) {
        fake_api::Device device;
        device.name = "Pellion bench unit " + std::to_string(d);
        for (int i = 0; i < InterfacesPerDevice; ++i)
            device.interfaces.push_back({"Port " + std::to_string(i), {}, 0});
        fake_api::state().devices.push_back(device);
    }
    // Time the window, not the fake's bookkeeping of every call.
    fake_api::state().record_calls = false;
}

void BM_WindowRefresh(benchmark::State &state)
{
    fillFake();
    TTMainForm form({});
    form.RefreshTimer->stop();
    form.show();
    for (auto _ : state) {
        form.RefreshActionExecute();
    }
    state.counters["nodes"] = form.DeviceTreeview->topLevelItemCount() * (1 + InterfacesPerDevice);
}
BENCHMARK(BM_WindowRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library side of a refresh alone: the same calls and texts, no tree.
void BM_LibraryReadsOnly(benchmark::State &state)
{
    fillFake();
    size_t nodes = 0;
    for (auto _ : state) {
        const DeviceScan scan = read_device_listing();
        nodes = scan.devices.size() * (1 + InterfacesPerDevice);
        benchmark::DoNotOptimize(scan.devices.data());
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_LibraryReadsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same nodes with the same labels and data, built from ready-made texts.
void BM_BareTreeFill(benchmark::State &state)
{
    QStringList deviceNames;
    QStringList interfaceLabels;
    for (int d = 0; d < Devices; ++d)
        deviceNames << QStringLiteral("Pellion bench unit %1").arg(d);
    for (int i = 0; i < InterfacesPerDevice; ++i)
        interfaceLabels << QStringLiteral("Port %1 (#%1)").arg(i);

    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.resize(400, 560);
    tree.setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    tree.show();
    for (auto _ : state) {
        tree.clear();
        QList<QTreeWidgetItem *> top;
        for (int d = 0; d < Devices; ++d) {
            auto *device = new QTreeWidgetItem(QStringList{deviceNames[d]});
            device->setData(0, Qt::UserRole, unsigned(d));
            for (int i = 0; i < InterfacesPerDevice; ++i) {
                auto *interface_ = new QTreeWidgetItem(device, QStringList{interfaceLabels[i]});
                interface_->setData(0, Qt::UserRole, unsigned(i));
            }
            top.append(device);
        }
        tree.addTopLevelItems(top);
    }
    state.counters["nodes"] = tree.topLevelItemCount() * (1 + InterfacesPerDevice);
}
BENCHMARK(BM_BareTreeFill)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    console_set_mirror({});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
