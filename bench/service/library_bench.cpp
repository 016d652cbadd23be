// Library calls through libclient_api_shared.so against the bench service:
// single round trips (compare with BM_RawRoundTrip_* of the same run) and a
// full scan that reads every name.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <exception>

#include "bench_world.h"
#include "tidewell/client_api.h"

namespace {

// Points the library at the bench service and initialises it once.
bool library_ready(benchmark::State &state)
{
    static const bool ready = [] {
        try {
            ::setenv("PELLION_SERVICE_SOCKET", bench_service().socket_path().c_str(), 1);
        } catch (const std::exception &) {
            return false;
        }
        return tw_client_init() == TW_STATUS_SUCCESS;
    }();
    if (!ready)
        state.SkipWithError("no bench service, or tw_client_init failed");
    return ready;
}

void BM_Library_GetSerialNumber(benchmark::State &state)
{
    if (!library_ready(state))
        return;
    uint64_t serial = 0;
    for (auto _ : state) {
        if (tw_get_serial_number(0, &serial) != TW_STATUS_SUCCESS) {
            state.SkipWithError("tw_get_serial_number failed");
            break;
        }
    }
}
BENCHMARK(BM_Library_GetSerialNumber)->UseRealTime();

void BM_Library_GetDeviceName(benchmark::State &state)
{
    if (!library_ready(state))
        return;
    char name[256];
    for (auto _ : state) {
        if (tw_get_device_name(0, name, sizeof name) != TW_STATUS_SUCCESS) {
            state.SkipWithError("tw_get_device_name failed");
            break;
        }
    }
}
BENCHMARK(BM_Library_GetDeviceName)->UseRealTime();

// What a window refresh does: count the devices, then every device's name and
// interface count and every interface's name.
void BM_Library_FullScan(benchmark::State &state)
{
    if (!library_ready(state))
        return;
    char name[256];
    uint64_t calls = 0;
    for (auto _ : state) {
        uint16_t devices = 0;
        bool ok = tw_scan_for_devices(&devices) == TW_STATUS_SUCCESS && devices == kBenchDevices;
        ++calls;
        for (uint16_t d = 0; ok && d < devices; ++d) {
            uint16_t interfaces = 0;
            ok = tw_get_device_name(d, name, sizeof name) == TW_STATUS_SUCCESS &&
                 tw_get_num_interfaces(d, &interfaces) == TW_STATUS_SUCCESS;
            calls += 2;
            for (uint16_t i = 0; ok && i < interfaces; ++i) {
                ok = tw_get_interface_name(d, i, name, sizeof name) == TW_STATUS_SUCCESS;
                ++calls;
            }
        }
        if (!ok) {
            state.SkipWithError("a call of the scan failed");
            break;
        }
    }
    state.counters["calls_per_scan"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Library_FullScan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
