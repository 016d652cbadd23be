// Figures for the device service: what one library call costs next to a raw
// AF_UNIX round trip with the same frame sizes, a full scan of a large device
// set, and many clients at once. Figures only; nothing here passes or fails.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "protocol/messages.h"
#include "raw_ping_pong.h"

namespace {

// The name of device 0 in the generated bench config, so the raw baseline
// carries exactly the bytes tw_get_device_name carries.
const std::string kDeviceZeroName = "Bench Unit 000";

std::filesystem::path scratch_folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellion-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch folder");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

struct FramePair {
    std::vector<uint8_t> request;
    std::vector<uint8_t> reply;
};

FramePair serial_number_frames()
{
    protocol::Request request;
    request.op = protocol::Operation::get_serial_number;
    protocol::Reply reply;
    reply.op = protocol::Operation::get_serial_number;
    reply.value64 = 100200300;
    return {protocol::encode_framed(request), protocol::encode_framed(reply)};
}

FramePair device_name_frames()
{
    protocol::Request request;
    request.op = protocol::Operation::get_device_name;
    protocol::Reply reply;
    reply.op = protocol::Operation::get_device_name;
    reply.text = kDeviceZeroName;
    return {protocol::encode_framed(request), protocol::encode_framed(reply)};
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

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch_folder());
    return 0;
}
