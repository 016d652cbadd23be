// One poll of `pellionctl watch` over the demo set (3 devices, 20 interfaces),
// as the watch makes it: a library session of its own (connect and
// handshake), a scan, every device's name, serial number and interface count,
// every interface's name, status and configured modes. Beside it, one library
// round trip on the same connection, the unit the poll is made of.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "library_calls.h"
#include "service_process.h"
#include "tidewell/client_api.h"
#include "watch_poll.h"

namespace {

std::filesystem::path folder;
std::unique_ptr<ServiceProcess> service;

std::string demo_config()
{
    std::ifstream file(DEMO_CONFIG_PATH);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void BM_WatchPoll_DemoSet(benchmark::State &state)
{
    size_t interfaces = 0;
    for (auto _ : state) {
        LibraryCalls calls;
        const WatchSnapshot snapshot = read_snapshot(calls);
        interfaces = 0;
        for (const WatchedDevice &device : snapshot)
            interfaces += device.interfaces.size();
    }
    state.counters["interfaces"] = static_cast<double>(interfaces);
}
BENCHMARK(BM_WatchPoll_DemoSet)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Library_GetSerialNumber(benchmark::State &state)
{
    LibraryCalls calls;
    for (auto _ : state)
        benchmark::DoNotOptimize(calls.serial_number(0));
}
BENCHMARK(BM_Library_GetSerialNumber)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    char pattern[] = "/tmp/pellion-watch-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    service = std::make_unique<ServiceProcess>(PELLION_SERVICE_BINARY, folder, demo_config());
    ::setenv("PELLION_SERVICE_SOCKET", service->socket_path().c_str(), 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
