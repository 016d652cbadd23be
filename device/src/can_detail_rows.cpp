#include "tidewell/can_texts.h"
#include "tidewell/detail_model.h"
#include "tidewell/interface_types.h"

namespace {

QString text_of(const std::string &text)
{
    return QString::fromStdString(text);
}

// The rows of the bit timing, which both row sets start with.
std::vector<DetailRow> timing_rows(Ttw_interface_type type, const CanSettings &settings)
{
    std::vector<DetailRow> rows{{QStringLiteral("Bit rate"), text_of(bitrate_text(settings.bitrate))},
                                {QStringLiteral("Sample point"), text_of(sample_point_text(settings.sample_point))}};
    if (!has_data_phase(type))
        return rows;
    QString data = can_data_bitrate_text(settings);
    if (settings.data_bitrate != 0)
        data += QStringLiteral(", sample point ") + can_data_sample_point_text(settings);
    rows.push_back({QStringLiteral("Data bit rate"), data});
    return rows;
}

} // namespace

QString can_data_bitrate_text(const CanSettings &settings)
{
    return settings.data_bitrate ? text_of(bitrate_text(settings.data_bitrate)) : QStringLiteral("(none)");
}

QString can_data_sample_point_text(const CanSettings &settings)
{
    return settings.data_bitrate ? text_of(sample_point_text(settings.data_sample_point)) : QStringLiteral("(none)");
}

QString can_restart_text(uint32_t restart_ms)
{
    return restart_ms ? QString::number(restart_ms) + QStringLiteral(" ms") : QStringLiteral("never");
}

QString can_error_counters_text(const CanBusState &bus)
{
    return QStringLiteral("tx %1, rx %2").arg(bus.tx_errors).arg(bus.rx_errors);
}

std::vector<DetailRow> can_setting_rows(Ttw_interface_type type, const CanSettings &settings)
{
    std::vector<DetailRow> rows = timing_rows(type, settings);
    rows.push_back({QStringLiteral("Restart after bus-off"), can_restart_text(settings.restart_ms)});
    return rows;
}

std::vector<DetailRow> can_detail_rows(Ttw_interface_type type, const std::optional<CanSettings> &settings,
                                       const CanBusState &bus)
{
    std::vector<DetailRow> rows = settings ? timing_rows(type, *settings)
                                           : std::vector<DetailRow>{{QStringLiteral("Bit rate"),
                                                                     QStringLiteral("(no bit timing)")}};
    rows.push_back({QStringLiteral("Bus state"), text_of(std::string(can_state_name(bus.state)))});
    rows.push_back({QStringLiteral("Error counters"), can_error_counters_text(bus)});
    return rows;
}
