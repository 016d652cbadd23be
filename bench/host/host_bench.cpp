// The host backend's reads for 64 veth interfaces: a scan plus every
// interface's status through the client library and the service, beside the
// same reads made directly as netlink requests (one link dump, then each
// interface's link state and link modes), in the same run. The bench enters a
// private network namespace of its own first.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "devices/host/host_kernel.h"
#include "namespace_links.h"
#include "service_process.h"
#include "tidewell/client_api.h"

namespace {

constexpr int kPairs = 32;  // 64 interfaces

std::unique_ptr<ServiceProcess> g_service;

void BM_Library_ScanAndStatus(benchmark::State &state)
{
    for (auto _ : state) {
        uint16_t devices = 0;
        if (tw_scan_for_devices(&devices) != TW_STATUS_SUCCESS || devices != 2 * kPairs) {
            state.SkipWithError("scan failed");
            return;
        }
        for (uint16_t d = 0; d < devices; ++d) {
            uint16_t interfaces = 0;
            tw_get_num_interfaces(d, &interfaces);
            for (uint16_t i = 0; i < interfaces; ++i) {
                Ttw_interface_status status{};
                if (tw_get_interface_status(d, i, &status) != TW_STATUS_SUCCESS) {
                    state.SkipWithError("status failed");
                    return;
                }
                benchmark::DoNotOptimize(status);
            }
        }
    }
    state.counters["interfaces"] = 2 * kPairs;
}
BENCHMARK(BM_Library_ScanAndStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same number of library calls without a kernel read behind them (the
// serial number is kept by the service): the round trips' share.
void BM_Library_ScanAndSerials(benchmark::State &state)
{
    for (auto _ : state) {
        uint16_t devices = 0;
        tw_scan_for_devices(&devices);
        for (uint16_t d = 0; d < devices; ++d) {
            uint16_t interfaces = 0;
            uint64_t serial = 0;
            tw_get_num_interfaces(d, &interfaces);
            tw_get_serial_number(d, &serial);
            benchmark::DoNotOptimize(serial);
        }
    }
}
BENCHMARK(BM_Library_ScanAndSerials)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawNetlink_DumpAndStatus(benchmark::State &state)
{
    HostKernel kernel;
    std::string what;
    if (kernel.open(what) != 0) {
        state.SkipWithError(("cannot open " + what).c_str());
        return;
    }
    std::vector<HostLink> links;
    for (auto _ : state) {
        kernel.dump_links(links);
        for (const HostLink &link : links) {
            if (link.name.rfind("bv", 0) != 0)
                continue;
            bool up = false;
            LinkModesInfo modes;
            kernel.link_detected(link.index, up);
            kernel.link_modes(link.index, modes);
            benchmark::DoNotOptimize(modes);
        }
    }
}
BENCHMARK(BM_RawNetlink_DumpAndStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    if (const std::string why = namespace_links::enter(); !why.empty()) {
        std::fprintf(stderr, "host_bench: %s\n", why.c_str());
        return 1;
    }
    for (int pair = 0; pair < kPairs; ++pair) {
        char a[16], b[16];
        std::snprintf(a, sizeof a, "bv%02da", pair);
        std::snprintf(b, sizeof b, "bv%02db", pair);
        namespace_links::create_veth(a, b);
        namespace_links::set_up(a, true);
        namespace_links::set_up(b, true);
    }
    char folder_pattern[] = "/tmp/pellion-host-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_pattern);
    g_service = std::make_unique<ServiceProcess>(PELLION_SERVICE_BINARY, folder, "[host]\ninterfaces = [\"bv*\"]\n");
    ::setenv("PELLION_SERVICE_SOCKET", g_service->socket_path().c_str(), 1);
    if (tw_client_init() != TW_STATUS_SUCCESS) {
        std::fprintf(stderr, "host_bench: the service does not answer\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tw_client_shutdown();
    g_service.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
