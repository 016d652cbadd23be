/*
 * Answers, from the configured rules alone, whether a request is delayed, given a forced status or
 * met with a dropped connection. Nothing is counted or changed here: the caller passes in how many
 * requests the connection has answered and carries out the result.
 */
#include "devices/fault_injection.h"

std::chrono::milliseconds FaultInjection::delay_for(const protocol::Request &request) const
{
    const auto found = delays.find(request.op);
    return found == delays.end() ? std::chrono::milliseconds(0) : found->second;
}

std::optional<Ttw_status> FaultInjection::forced_status_for(const protocol::Request &request) const
{
    // The request's device and interface fields only count where the
    // operation carries them.
    const uint8_t fields = protocol::layout_of(static_cast<uint8_t>(request.op))
                               .value_or(protocol::OperationLayout{})
                               .request_fields;
    for (const ForcedStatus &rule : forced_statuses) {
        if (rule.operation != request.op)
            continue;
        // A rule without a device matches whatever the device; one with a device never matches an
        // operation that carries none.
        if (rule.device && (!(fields & protocol::field_device) || *rule.device != request.device))
            continue;
        if (rule.interface_ &&
            (!(fields & protocol::field_interface) || *rule.interface_ != request.interface_))
            continue;
        // Since the first match wins, a narrow rule must be listed before a general one for the
        // same operation.
        return rule.status;
    }
    return std::nullopt;
}

bool FaultInjection::drops_connection(uint32_t answered) const
{
    // A limit of 0 drops the connection before its first answer.
    return drop_connection_after && answered >= *drop_connection_after;
}
