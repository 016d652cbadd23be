#include "can_output.h"

#include <string>

#include "tidewell/can_setting_texts.h"

DetailRow can_needs_newer_service_row()
{
    return {QStringLiteral("CAN settings"), QStringLiteral("(needs a newer service)")};
}

nlohmann::ordered_json can_json(const std::optional<CanSettings> &settings, const CanBusState &state)
{
    using json = nlohmann::ordered_json;
    // Testing settings first keeps the dereference valid; the data fields below rely on this flag
    // for the same reason.
    const bool data_phase = settings && settings->data_bitrate != 0;
    return {{"bitrate", settings ? json(settings->bitrate) : json(nullptr)},
            {"sample_point", settings ? json(settings->sample_point / 1000.0) : json(nullptr)},
            {"data_bitrate", data_phase ? json(settings->data_bitrate) : json(nullptr)},
            {"data_sample_point", data_phase ? json(settings->data_sample_point / 1000.0) : json(nullptr)},
            {"state", std::string(can_state_name(state.state))},
            {"tx_errors", state.tx_errors},
            {"rx_errors", state.rx_errors},
            {"restart_ms", settings ? json(settings->restart_ms) : json(nullptr)}};
}
