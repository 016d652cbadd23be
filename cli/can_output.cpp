#include "can_output.h"

#include <string>

#include "tidewell/can_texts.h"
#include "tidewell/interface_types.h"

namespace {

QString rate_text(uint32_t bitrate)
{
    return QString::fromStdString(bitrate_text(bitrate));
}

QString point_text(uint16_t permille)
{
    return QString::fromStdString(sample_point_text(permille));
}

QString data_phase_text(const CanSettings &settings)
{
    if (settings.data_bitrate == 0)
        return QStringLiteral("(none)");
    return rate_text(settings.data_bitrate) + QStringLiteral(", sample point ") +
           point_text(settings.data_sample_point);
}

// The rows of the bit timing, which show and set-can share.
std::vector<DetailRow> timing_rows(Ttw_interface_type type, const CanSettings &settings)
{
    std::vector<DetailRow> rows{{QStringLiteral("Bit rate"), rate_text(settings.bitrate)},
                                {QStringLiteral("Sample point"), point_text(settings.sample_point)}};
    if (has_data_phase(type))
        rows.push_back({QStringLiteral("Data bit rate"), data_phase_text(settings)});
    return rows;
}

} // namespace

std::vector<DetailRow> can_setting_rows(Ttw_interface_type type, const CanSettings &settings)
{
    std::vector<DetailRow> rows = timing_rows(type, settings);
    rows.push_back({QStringLiteral("Restart after bus-off"),
                    settings.restart_ms ? QString::number(settings.restart_ms) + QStringLiteral(" ms")
                                        : QStringLiteral("never")});
    return rows;
}

std::vector<DetailRow> can_rows(Ttw_interface_type type, const std::optional<CanSettings> &settings,
                                const CanBusState &state)
{
    std::vector<DetailRow> rows = settings ? timing_rows(type, *settings)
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
