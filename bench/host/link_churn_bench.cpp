// What link churn costs the service while one subscriber listens: 256 listed
// veth interfaces (128 pairs, all up), and for 7 s one interface flapping up
// and down 1,000 times a second: an unlisted one (`/0`, which tells a watcher
// nothing), a listed one (`/1`), or none (`/2`, the quiet floor). Counters: the
// service's CPU time (user + system, from /proc) over the 7 s, the events the
// subscriber received, the flaps made. The bench enters a private network
// namespace of its own first (root needed).
//
//   link_churn_bench [--service=PATH]   (another pellion-service binary, to compare)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "namespace_links.h"
#include "service_process.h"
#include "tidewell/client_api.h"

namespace {

constexpr int kPairs = 128;  // 256 listed interfaces
constexpr auto kRun = std::chrono::seconds(7);
constexpr auto kFlapEvery = std::chrono::microseconds(1000);

std::string g_service_binary = PELLION_SERVICE_BINARY;
std::unique_ptr<ServiceProcess> g_service;

// User plus system time of a process so far, in seconds.
double cpu_seconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Fields after the command name, which sits in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int number = 3; fields >> field; ++number) {
        if (number == 14)
            utime = std::stoul(field);
        if (number == 15) {
            stime = std::stoul(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

int drain_events()
{
    int count = 0;
    Ttw_change change{};
    change.struct_size = sizeof change;
    while (tw_read_change(&change, 0) == TW_STATUS_SUCCESS)
        ++count;
    return count;
}

void BM_LinkChurn_OneSubscriber(benchmark::State &state)
{
    const char *const flapping[] = {"churn0", "bv000a", nullptr};
    const char *const name = flapping[state.range(0)];
    int subscription = -1;
    if (tw_subscribe_changes(&subscription) != TW_STATUS_SUCCESS) {
        state.SkipWithError("cannot subscribe");
        return;
    }
    for (auto _ : state) {
        drain_events();
        const double cpu_before = cpu_seconds(g_service->pid());
        const auto start = std::chrono::steady_clock::now();
        int events = 0;
        int flaps = 0;
        for (auto next = start; next < start + kRun; next += kFlapEvery) {
            if (name) {
                namespace_links::set_up(name, flaps % 2 != 0);
                ++flaps;
            }
            events += drain_events();
            std::this_thread::sleep_until(next);
        }
        // Whatever was on its way when the flapping stopped.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        events += drain_events();
        if (name)
            namespace_links::set_up(name, true);
        state.counters["service_cpu_s"] = cpu_seconds(g_service->pid()) - cpu_before;
        state.counters["events"] = events;
        state.counters["flaps"] = flaps;
    }
    tw_unsubscribe_changes();
}
BENCHMARK(BM_LinkChurn_OneSubscriber)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--service=", 0) == 0)
            g_service_binary = argv[i] + 10;
    benchmark::Initialize(&argc, argv);
    if (const std::string why = namespace_links::enter(); !why.empty()) {
        std::fprintf(stderr, "link_churn_bench: %s\n", why.c_str());
        return 1;
    }
    for (int pair = 0; pair < kPairs; ++pair) {
        char a[16], b[16];
        std::snprintf(a, sizeof a, "bv%03da", pair);
        std::snprintf(b, sizeof b, "bv%03db", pair);
        namespace_links::create_veth(a, b);
        namespace_links::set_up(a, true);
        namespace_links::set_up(b, true);
    }
    namespace_links::create_veth("churn0", "churn1");
    namespace_links::set_up("churn1", true);
    char folder_pattern[] = "/tmp/pellion-churn-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_pattern);
    g_service = std::make_unique<ServiceProcess>(g_service_binary, folder, "[host]\ninterfaces = [\"bv*\"]\n");
    ::setenv("PELLION_SERVICE_SOCKET", g_service->socket_path().c_str(), 1);
    tw_client_init();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tw_client_shutdown();
    g_service.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
