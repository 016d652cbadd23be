// `pellionctl watch` over the demo set: how long a change takes to become a
// printed line (BM_WatchLatency_ChangeToLine: a real `pellionctl watch`
// process, another client renaming a device, the time until the watch's line
// arrives on its standard output). Then one poll as a protocol-1 service makes
// the watch do it: a library session of its own (connect and
// handshake), a scan, every device's name, serial number and interface count,
// every interface's name, status and configured modes. Beside it, one library
// round trip on the same connection, the unit the poll is made of. And the
// library calls one pushed event costs the watch on the 256 x 16 bench set,
// reading everything again or only what the event names.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_config.h"
#include "bench_world.h"
#include "change_events.h"
#include "library_calls.h"
#include "service_process.h"
#include "tidewell/client_api.h"
#include "watch_follow.h"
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

// A `pellionctl watch` whose standard output is a pipe read here.
class WatchProcess {
public:
    WatchProcess()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            ::execl(PELLIONCTL_BINARY, PELLIONCTL_BINARY, "watch", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        out_ = ends[0];
    }
    ~WatchProcess()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::close(out_);
    }

    // Waits up to `ms` for one whole line; false when none came.
    bool read_line(int ms)
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (const size_t end = pending_.find('\n'); end != std::string::npos) {
                pending_.erase(0, end + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
            pollfd entry{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            pending_.append(buffer, static_cast<size_t>(got));
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

void BM_WatchLatency_ChangeToLine(benchmark::State &state)
{
    WatchProcess watch;
    LibraryCalls calls;
    // Renames until the first line shows the watch is up.
    int round = 0;
    auto rename = [&] { calls.set_device_name(2, "Watched " + std::to_string(round++ % 2)); };
    bool up = false;
    for (int attempt = 0; attempt < 50 && !up; ++attempt) {
        rename();
        up = watch.read_line(200);
    }
    if (!up) {
        state.SkipWithError("pellionctl watch printed nothing");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rename();
        if (!watch.read_line(5000)) {
            state.SkipWithError("a change printed no line within 5 s");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e3);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["max_ms"] = samples.back();
    }
}
BENCHMARK(BM_WatchLatency_ChangeToLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_WatchPoll_DemoSet(benchmark::State &state)
{
    size_t interfaces = 0;
    for (auto _ : state) {
        LibraryCalls calls;
        const WatchSnapshot snapshot = read_snapshot(calls);
        interfaces = 0;
        for (const DeviceSnapshot &device : snapshot)
            interfaces += device.interfaces.size();
    }
    state.counters["interfaces"] = static_cast<double>(interfaces);
}
BENCHMARK(BM_WatchPoll_DemoSet)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A pushed event on the 256 x 16 bench set, as the watch takes it: another
// client renames an interface, the event arrives, the watch reads. Argument 0:
// everything read again per event, as the watch did before it followed
// events; 1: only what the event names. Counters: library calls per event,
// and those of one full read.
void BM_WatchEvent_Bench256x16(benchmark::State &state)
{
    const bool follow = state.range(0) == 1;
    const std::string demo_socket = ::getenv("PELLION_SERVICE_SOCKET");
    ServiceProcess big(PELLION_SERVICE_BINARY, folder / "bench256x16",
                       bench_config(kBenchDevices, kBenchInterfaces));
    ::setenv("PELLION_SERVICE_SOCKET", big.socket_path().c_str(), 1);
    {
        LibraryCalls calls;
        FollowedDevices devices;
        devices.read_all(calls);
        const uint64_t full_read = calls.calls_made();
        ChangeEvents events;
        if (events.subscribe() != TW_STATUS_SUCCESS) {
            state.SkipWithError("cannot subscribe");
        } else {
            volatile std::sig_atomic_t never = 0;
            uint64_t event_calls = 0;
            int round = 0;
            for (auto _ : state) {
                calls.set_interface_name(128, 1, "Renamed " + std::to_string(round++ % 2));
                if (events.wait(never) != ChangeEvents::Wait::changes) {
                    state.SkipWithError("the subscription ended");
                    break;
                }
                const uint64_t before = calls.calls_made();
                if (follow)
                    devices.follow(calls, events.changes());
                else
                    devices.read_all(calls);
                event_calls += calls.calls_made() - before;
            }
            state.counters["calls_per_event"] =
                static_cast<double>(event_calls) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
            state.counters["full_read_calls"] = static_cast<double>(full_read);
        }
    }
    ::setenv("PELLION_SERVICE_SOCKET", demo_socket.c_str(), 1);
}
BENCHMARK(BM_WatchEvent_Bench256x16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_Library_GetSerialNumber(benchmark::State &state)
{
    LibraryCalls calls;
    for (auto _ : state)
        benchmark::DoNotOptimize(calls.serial_number(0));
}
BENCHMARK(BM_Library_GetSerialNumber)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The reads of `pellionctl show 3/3` (a 10BASE-T1S follower of the demo
// set) on one open session: argument 0, the detail list's reads alone;
// 1, with the SQI and link-down read and the PLCA read that show adds.
void BM_ShowInterface_T1Rows(benchmark::State &state)
{
    const bool with_t1_rows = state.range(0) != 0;
    LibraryCalls calls;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calls.interface_name(3, 3));
        benchmark::DoNotOptimize(calls.interface_details(3, 3));
        if (with_t1_rows) {
            benchmark::DoNotOptimize(calls.eth_diagnostics_if_any(3, 3));
            benchmark::DoNotOptimize(calls.plca_if_any(3, 3));
        }
    }
}
BENCHMARK(BM_ShowInterface_T1Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
