#include "devices/state_overlay.h"

#include "devices/sim_port_rule.h"
#include "tidewell/can_settings.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"

void apply_state(DeviceSet &devices, const PersistedState &state)
{
    for (SimDevice &device : devices) {
        const auto found = state.find(device.serial);
        if (found == state.end())
            continue;
        const DeviceState &remembered = found->second;
        if (remembered.name && check_name(*remembered.name) == TW_STATUS_SUCCESS)
            device.name = *remembered.name;
        for (const auto &[index, port] : remembered.interfaces) {
            if (index >= device.interfaces.size())
                continue;
            SimInterface &target = device.interfaces[index];
            if (port.name && check_name(*port.name) == TW_STATUS_SUCCESS)
                target.name = *port.name;
            // A word the port cannot run (one remembered before it lost auto-negotiation) is not taken.
            if (port.mode && check_mode_word(target.type, *port.mode) == TW_STATUS_SUCCESS &&
                capability_refusal_reason(target, *port.mode).empty())
                target.configured_mode = *port.mode;
            if (port.can && check_can_settings(target.type, *port.can) == TW_STATUS_SUCCESS)
                target.can = settings_in_force(*port.can);
        }
    }
}
