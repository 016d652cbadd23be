/*
 * Keeps one service and one scratch folder for the whole process, each created on first use; the
 * service's files live inside the folder, so teardown has to stop the service first.
 */
#include "bench_world.h"

#include <stdlib.h>

#include <memory>
#include <stdexcept>

#include "bench_config.h"

namespace {
std::unique_ptr<ServiceProcess> service;
}

std::filesystem::path scratch_folder()
{
    // If mkdtemp fails, the exception leaves the static uninitialised and the next call tries
    // again.
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellion-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch folder");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

ServiceProcess &bench_service()
{
    if (!service)
        service = std::make_unique<ServiceProcess>(PELLION_SERVICE_BINARY, scratch_folder() / "service",
                                                   bench_config(kBenchDevices, kBenchInterfaces));
    return *service;
}

void tear_down_bench_world()
{
    service.reset();
    std::filesystem::remove_all(scratch_folder());
}
