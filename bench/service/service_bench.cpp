// Figures for the device service: the raw AF_UNIX round trip that library
// calls are measured against, and many clients at once. Figures only; nothing
// here passes or fails.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "bench_world.h"
#include "protocol/messages.h"
#include "protocol_client.h"
#include "raw_ping_pong.h"

namespace {

struct FramePair {
    std::vector<uint8_t> request;
    std::vector<uint8_t> reply;
};

protocol::Request device_request(protocol::Operation op, uint16_t device)
{
    protocol::Request request;
    request.op = op;
    request.device = device;
    return request;
}

// The exact frames of tw_get_serial_number and tw_get_device_name for device 0.
FramePair serial_number_frames()
{
    protocol::Reply reply;
    reply.op = protocol::Operation::get_serial_number;
    reply.value64 = 5000000;
    return {protocol::encode_framed(device_request(protocol::Operation::get_serial_number, 0)),
            protocol::encode_framed(reply)};
}

FramePair device_name_frames()
{
    protocol::Reply reply;
    reply.op = protocol::Operation::get_device_name;
    reply.text = kDeviceZeroName;
    return {protocol::encode_framed(device_request(protocol::Operation::get_device_name, 0)),
            protocol::encode_framed(reply)};
}

// The value below which `fraction` of the sorted `values` lie; 0 for none.
double percentile(const std::vector<double> &sorted, double fraction)
{
    return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

// The reads a window's refresh and detail list make, in turn: a device name,
// an interface name, an interface's link status, its configured modes.
protocol::Request mixed_read(uint16_t device, int turn)
{
    static constexpr protocol::Operation kReads[] = {
        protocol::Operation::get_device_name, protocol::Operation::get_interface_name,
        protocol::Operation::get_interface_status, protocol::Operation::get_eth_interface_mode};
    protocol::Request request = device_request(kReads[turn % std::size(kReads)], device);
    request.interface_ = 0;
    return request;
}

// A script's writes, in turn: renaming interface 1, then setting interface 0
// (a T1 port) to fixed 100 Mbit/s full duplex as leader or as follower.
protocol::Request mixed_write(uint16_t device, int turn)
{
    protocol::Request request;
    request.device = device;
    if (turn % 2 == 0) {
        request.op = protocol::Operation::set_interface_name;
        request.interface_ = 1;
        request.text = "Bench port " + std::to_string(turn);
    } else {
        request.op = protocol::Operation::set_eth_interface_mode;
        request.interface_ = 0;
        request.mode = (turn % 4 == 1) ? 0x0282 : 0x0182;
    }
    return request;
}

void raw_round_trip(benchmark::State &state, const FramePair &frames, const char *socket_name)
{
    RawPingPongServer server(scratch_folder() / socket_name, frames.reply);
    RawPingPongClient client(server.socket_path());
    for (auto _ : state) {
        if (!client.round_trip(frames.request)) {
            state.SkipWithError("raw round trip failed");
            break;
        }
    }
    state.counters["request_bytes"] = static_cast<double>(frames.request.size());
    state.counters["reply_bytes"] = static_cast<double>(frames.reply.size());
}

void BM_RawRoundTrip_SerialNumber(benchmark::State &state)
{
    raw_round_trip(state, serial_number_frames(), "raw-serial.sock");
}
BENCHMARK(BM_RawRoundTrip_SerialNumber)->UseRealTime();

void BM_RawRoundTrip_DeviceName(benchmark::State &state)
{
    raw_round_trip(state, device_name_frames(), "raw-name.sock");
}
BENCHMARK(BM_RawRoundTrip_DeviceName)->UseRealTime();

// The service answering a minimal blocking client: separates the service's
// share of a library call from the library's.
void BM_ServiceRoundTrip_SerialNumber(benchmark::State &state)
{
    std::unique_ptr<ProtocolClient> client;
    try {
        client = std::make_unique<ProtocolClient>(bench_service().socket_path());
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    const auto request = device_request(protocol::Operation::get_serial_number, 0);
    for (auto _ : state) {
        const auto reply = client->call(request);
        if (!reply || reply->status != TW_STATUS_SUCCESS) {
            state.SkipWithError("service round trip failed");
            break;
        }
    }
}
BENCHMARK(BM_ServiceRoundTrip_SerialNumber)->UseRealTime();

// `state.range(0)` clients, each on its own connection, each sending
// tw_get_serial_number requests back to back. One iteration is every client
// finishing its share.
void BM_ConcurrentClients(benchmark::State &state)
{
    const int clients = static_cast<int>(state.range(0));
    constexpr int kRequestsPerClient = 200;
    std::filesystem::path socket;
    try {
        socket = bench_service().socket_path();
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    std::vector<double> latencies_us;
    uint64_t failures = 0;
    double busy_seconds = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<ProtocolClient>> connections;
        for (int c = 0; c < clients; ++c)
            connections.push_back(std::make_unique<ProtocolClient>(socket));
        std::mutex merge;
        const auto start = std::chrono::steady_clock::now();
        {
            std::vector<std::jthread> threads;
            for (int c = 0; c < clients; ++c) {
                threads.emplace_back([&, c] {
                    std::vector<double> mine;
                    mine.reserve(kRequestsPerClient);
                    uint64_t failed = 0;
                    const auto request = device_request(protocol::Operation::get_serial_number,
                                                        static_cast<uint16_t>(c % kBenchDevices));
                    for (int r = 0; r < kRequestsPerClient; ++r) {
                        const auto sent = std::chrono::steady_clock::now();
                        const auto reply = connections[c]->call(request);
                        const auto took = std::chrono::steady_clock::now() - sent;
                        if (!reply || reply->status != TW_STATUS_SUCCESS)
                            ++failed;
                        mine.push_back(std::chrono::duration<double, std::micro>(took).count());
                    }
                    const std::lock_guard lock(merge);
                    latencies_us.insert(latencies_us.end(), mine.begin(), mine.end());
                    failures += failed;
                });
            }
        }
        busy_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::sort(latencies_us.begin(), latencies_us.end());
    state.counters["requests_per_s"] = static_cast<double>(latencies_us.size()) / busy_seconds;
    state.counters["p50_us"] = percentile(latencies_us, 0.50);
    state.counters["p99_us"] = percentile(latencies_us, 0.99);
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_ConcurrentClients)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a bench full of windows and scripts asks at once: 64 clients, each
// reading names, link status and modes back to back, and `state.range(0)`
// percent of the requests writes (a rename or a mode change of the client's
// own device, so every write is durable before it is answered). Read latency
// is kept apart from write latency: the figure that matters is how long a
// reader waits while others write.
void BM_MixedLoad(benchmark::State &state)
{
    constexpr int kClients = 64;
    constexpr int kRequestsPerClient = 400;
    const int write_percent = static_cast<int>(state.range(0));
    std::filesystem::path socket;
    try {
        socket = bench_service().socket_path();
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    std::vector<double> read_us;
    std::vector<double> write_us;
    uint64_t failures = 0;
    double busy_seconds = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<ProtocolClient>> connections;
        for (int c = 0; c < kClients; ++c)
            connections.push_back(std::make_unique<ProtocolClient>(socket));
        std::mutex merge;
        const auto start = std::chrono::steady_clock::now();
        {
            std::vector<std::jthread> threads;
            for (int c = 0; c < kClients; ++c) {
                threads.emplace_back([&, c] {
                    std::vector<double> reads;
                    std::vector<double> writes;
                    uint64_t failed = 0;
                    const auto device = static_cast<uint16_t>(c % kBenchDevices);
                    int written = 0;
                    for (int r = 0; r < kRequestsPerClient; ++r) {
                        // Writes spread evenly: request r writes when the
                        // running share of writes falls behind the mix.
                        const bool write = (r + 1) * write_percent / 100 > r * write_percent / 100;
                        const auto request = write ? mixed_write(device, written++) : mixed_read(device, r);
                        const auto sent = std::chrono::steady_clock::now();
                        const auto reply = connections[c]->call(request);
                        const auto took = std::chrono::steady_clock::now() - sent;
                        if (!reply || reply->status != TW_STATUS_SUCCESS)
                            ++failed;
                        (write ? writes : reads).push_back(std::chrono::duration<double, std::micro>(took).count());
                    }
                    const std::lock_guard lock(merge);
                    read_us.insert(read_us.end(), reads.begin(), reads.end());
                    write_us.insert(write_us.end(), writes.begin(), writes.end());
                    failures += failed;
                });
            }
        }
        busy_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::sort(read_us.begin(), read_us.end());
    std::sort(write_us.begin(), write_us.end());
    state.counters["read_p50_us"] = percentile(read_us, 0.50);
    state.counters["read_p99_us"] = percentile(read_us, 0.99);
    state.counters["write_p50_us"] = percentile(write_us, 0.50);
    state.counters["write_p99_us"] = percentile(write_us, 0.99);
    state.counters["writes_per_s"] = static_cast<double>(write_us.size()) / busy_seconds;
    state.counters["requests_per_s"] = static_cast<double>(read_us.size() + write_us.size()) / busy_seconds;
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_MixedLoad)->ArgName("write_percent")->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new client's first call (connect, Hello, one request) while
// `state.range(0)` other connections sit idle without ever saying Hello, as a
// careless or hostile client leaves them. They are this process's, so of the
// service's own user, who may fill the whole client limit; each iteration
// opens them afresh, well inside the service's Hello deadline.
void BM_FirstCallBesideIdleConnections(benchmark::State &state)
{
    const int idle = static_cast<int>(state.range(0));
    std::filesystem::path socket;
    try {
        socket = bench_service().socket_path();
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    std::vector<double> first_call_ms;
    std::string failure;
    const auto request = device_request(protocol::Operation::get_serial_number, 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> held;
        for (int i = 0; i < idle; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
                held.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        try {
            ProtocolClient client(socket);
            const auto reply = client.call(request);
            if (!reply || reply->status != TW_STATUS_SUCCESS)
                failure = "the new client was not served";
        } catch (const std::exception &error) {
            failure = error.what();
        }
        first_call_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        for (const int fd : held)
            ::close(fd);
        // Time for the service to see them go before the next round opens more.
        if (!held.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state.counters["idle_held"] = static_cast<double>(held.size());
        state.ResumeTiming();
        if (!failure.empty())
            break;
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    std::sort(first_call_ms.begin(), first_call_ms.end());
    state.counters["p50_ms"] = percentile(first_call_ms, 0.50);
    state.counters["max_ms"] = first_call_ms.empty() ? 0.0 : first_call_ms.back();
}
BENCHMARK(BM_FirstCallBesideIdleConnections)->ArgName("idle")->Arg(0)->Arg(990)->Iterations(20)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tear_down_bench_world();
    return 0;
}
