#include "can_output.h"

#include <string>

#include "tidewell/can_setting_texts.h"

namespace {

std::vector<DetailRow> detail_rows_of(const std::vector<CanSettingText> &texts)
{
    std::vector<DetailRow> rows;
    for (const CanSettingText &each : texts)
        rows.push_back({QString::fromStdString(each.field), QString::fromStdString(each.text)});
    return rows;
}

} // namespace

std::vector<DetailRow> can_setting_rows(Ttw_interface_type type, const CanSettings &settings)
{
    return detail_rows_of(can_setting_texts(type, settings));
}

DetailRow can_needs_newer_service_row()
{
    return {QStringLiteral("CAN settings"), QStringLiteral("(needs a newer service)")};
}

std::vector<DetailRow> can_rows(Ttw_interface_type type, const std::optional<CanSettings> &settings,
                                const CanBusState &state)
{
    std::vector<DetailRow> rows = settings ? detail_rows_of(can_timing_texts(type, *settings))
                                           : std::vector<DetailRow>{{QStringLiteral("Bit rate"),
                                                                     QStringLiteral("(no bit timing)")}};
    rows.push_back({QStringLiteral("Bus state"), QString::fromStdString(std::string(can_state_name(state.state)))});
    rows.push_back({QStringLiteral("Error counters"), QStringLiteral("tx %1, rx %2").arg(state.tx_errors).arg(state.rx_errors)});
    return rows;
}

nlohmann::ordered_json can_json(const std::optional<CanSettings> &settings, const CanBusState &state)
{
    using json = nlohmann::ordered_json;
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
