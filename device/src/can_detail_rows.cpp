#include "tidewell/can_setting_texts.h"
#include "tidewell/can_texts.h"
#include "tidewell/detail_model.h"
#include "tidewell/interface_types.h"

namespace {

QString text_of(const std::string &text)
{
    return QString::fromStdString(text);
}

// Rows of the texts the command line's watch compares too (can_setting_texts.h).
std::vector<DetailRow> rows_of(const std::vector<CanSettingText> &texts)
{
    std::vector<DetailRow> rows;
    for (const CanSettingText &each : texts)
        rows.push_back({text_of(each.field), text_of(each.text)});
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
    return rows_of(can_setting_texts(type, settings));
}

std::vector<DetailRow> can_detail_rows(Ttw_interface_type type, const std::optional<CanSettings> &settings,
                                       const CanBusState &bus)
{
    std::vector<DetailRow> rows = settings ? rows_of(can_timing_texts(type, *settings))
                                           : std::vector<DetailRow>{{QStringLiteral("Bit rate"),
                                                                     QStringLiteral("(no bit timing)")}};
    rows.push_back({QStringLiteral("Bus state"), text_of(std::string(can_state_name(bus.state)))});
    rows.push_back({QStringLiteral("Error counters"), can_error_counters_text(bus)});
    return rows;
}
