// What the service benchmarks share: one scratch folder and one service
// serving the generated set of 256 devices x 16 interfaces, started on first use.
#pragma once

#include <filesystem>
#include <string>

#include "service_process.h"

inline constexpr int kBenchDevices = 256;
inline constexpr int kBenchInterfaces = 16;
// Device 0's name in the generated set: the raw baseline sends the same bytes.
inline const std::string kDeviceZeroName = "Bench Unit 000";

std::filesystem::path scratch_folder();
ServiceProcess &bench_service();
// Removes the scratch folder after stopping the service.
void tear_down_bench_world();
