#include "devices/host/role_settling.h"

#include <chrono>
#include <thread>

#include "devices/host/link_mode_mapping.h"

namespace {

// Up to kRolePollWaits reads 100 ms apart, while only the role is missing.
int wait_for_role(HostKernel &kernel, uint32_t index, const LinkModesRequest &request, LinkModesInfo &after)
{
    int error = 0;
    for (int wait = 0; !error && wait < kRolePollWaits && only_role_pending(request, after); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        error = kernel.link_modes(index, after);
    }
    return error;
}

}  // namespace

int settle_role(HostKernel &kernel, uint32_t index, const LinkModesRequest &request, LinkModesInfo &after)
{
    return wait_for_role(kernel, index, request, after);
}
