// Fuzz target: the service's configuration parser and state file reader on
// arbitrary text. Either gives a result or a message; neither may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_parser.h"
#include "devices/state_overlay.h"
#include "state/persisted_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const ConfigResult config = parse_config(text, "fuzz.toml");
    if (!config.ok() && config.error.rfind("fuzz.toml:", 0) != 0)
        std::abort();  // every message names the file
    std::string problem;
    if (auto state = parse_state(text, problem)) {
        DeviceSet devices = config.devices;
        apply_state(devices, *state);
    }
    return 0;
}
