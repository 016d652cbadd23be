#include "devices/state_overlay.h"

#include "base/service_log.h"
#include "devices/sim_port_rule.h"
#include "tidewell/can_settings.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/name_rules.h"
#include "tidewell/plca_settings.h"

namespace {

// A stored value the rules refuse is never served, and never skipped unsaid.
void log_refused(uint64_t serial, std::optional<uint16_t> interface_, const std::string &what, Ttw_status status)
{
    log_event("state file: device " + std::to_string(serial) +
              (interface_ ? " interface " + std::to_string(*interface_) : std::string()) + ": the stored " + what +
              " is refused by the rules (status " + std::to_string(status) + "); the configured value is served");
}

} // namespace

void apply_state(DeviceSet &devices, const PersistedState &state)
{
    for (SimDevice &device : devices) {
        const auto found = state.find(device.serial);
        if (found == state.end())
            continue;
        const DeviceState &remembered = found->second;
        if (remembered.name) {
            if (const Ttw_status status = check_name(*remembered.name))
                log_refused(device.serial, std::nullopt, "name \"" + printable_name(*remembered.name) + "\"", status);
            else
                device.name = *remembered.name;
        }
        for (const auto &[index, port] : remembered.interfaces) {
            if (index >= device.interfaces.size())
                continue;
            SimInterface &target = device.interfaces[index];
            if (port.name) {
                if (const Ttw_status status = check_name(*port.name))
                    log_refused(device.serial, index, "name \"" + printable_name(*port.name) + "\"", status);
                else
                    target.name = *port.name;
            }
            if (port.mode) {
                // A word the port cannot run (one remembered before it lost
                // auto-negotiation) is not taken either.
                const std::string cannot_run = capability_refusal_reason(target, *port.mode);
                if (const Ttw_status status = check_mode_word(target.type, *port.mode))
                    log_refused(device.serial, index, "link modes " + hex_word(*port.mode), status);
                else if (!cannot_run.empty())
                    log_refused(device.serial, index, "link modes " + hex_word(*port.mode) + " (" + cannot_run + ")",
                                TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
                else
                    target.configured_mode = *port.mode;
            }
            if (port.can) {
                if (const Ttw_status status = check_can_settings(target.type, *port.can))
                    log_refused(device.serial, index,
                                "CAN bit rate " + std::to_string(port.can->bitrate) + " (data " +
                                    std::to_string(port.can->data_bitrate) + ")",
                                status);
                else
                    target.can = settings_in_force(*port.can);
            }
            if (port.plca) {
                if (target.type != TW_INTERFACE_T1S)
                    log_refused(device.serial, index, "PLCA settings", TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE);
                else if (const PlcaVerdict verdict = check_plca_settings(*port.plca); !verdict.accepted())
                    log_refused(device.serial, index, "PLCA settings (" + verdict.reason + ")", verdict.status);
                else
                    target.plca = *port.plca;
            }
        }
    }
}
