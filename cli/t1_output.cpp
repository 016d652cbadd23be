#include "t1_output.h"

#include <string>

namespace {

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

std::string pair_text(const CablePairResult &pair)
{
    std::string line(cable_test_result_word(pair.result));
    if (pair.fault_length_cm)
        line += " at " + fault_length_text(*pair.fault_length_cm);
    return line;
}

std::string reason_text(const LinkDownReason &reason)
{
    std::string text = link_down_reason_word(reason.state);
    if (const std::optional<std::string> detail = link_down_detail_word(reason))
        text += " (" + *detail + ")";
    return text;
}

} // namespace

std::string sqi_text(const std::optional<SignalQuality> &sqi)
{
    return sqi ? signal_quality_text(*sqi) : "(none)";
}

std::string link_down_text(const std::optional<LinkDownReason> &reason)
{
    return reason ? reason_text(*reason) : "(none)";
}

std::string cable_test_text(const std::optional<CableTestReport> &report)
{
    if (!report || report->state == CableTestState::none)
        return "(none)";
    if (report->state == CableTestState::running)
        return "running";
    std::string text;
    for (const CablePairResult &pair : report->pairs)
        text += (text.empty() ? "" : "; ") + cable_pair_name(pair.pair) + " " + pair_text(pair);
    return text;
}

std::string plca_text(const std::optional<PlcaReading> &reading)
{
    if (!reading)
        return "(none)";
    const PlcaSettings &s = reading->settings;
    std::string text = std::string(s.enabled ? "on" : "off") + ", node " + std::to_string(s.node_id) + " of " +
                       std::to_string(s.node_count) + ", TO timer " + std::to_string(s.to_timer) + ", burst " +
                       std::to_string(s.burst_count) + "/" + std::to_string(s.burst_timer) + ", " +
                       (reading->status_up ? "up" : "down");
    if (reading->segment_problems)
        for (const std::string &problem : *reading->segment_problems)
            text += "; " + problem;
    return text;
}

std::vector<DetailRow> diagnostics_rows(const EthDiagnostics &diagnostics)
{
    std::vector<DetailRow> rows;
    if (diagnostics.sqi)
        rows.push_back({QStringLiteral("SQI"), text(signal_quality_text(*diagnostics.sqi))});
    if (diagnostics.link_down)
        rows.push_back({QStringLiteral("Link down reason"), text(reason_text(*diagnostics.link_down))});
    if (diagnostics.link_down_count)
        rows.push_back({QStringLiteral("Link down count"), QString::number(*diagnostics.link_down_count)});
    return rows;
}

std::vector<DetailRow> plca_rows(const PlcaReading &reading)
{
    const PlcaSettings &s = reading.settings;
    std::vector<DetailRow> rows{
        {QStringLiteral("PLCA"), s.enabled ? QStringLiteral("on") : QStringLiteral("off")},
        {QStringLiteral("PLCA node"), QStringLiteral("%1 of %2").arg(s.node_id).arg(s.node_count)},
        {QStringLiteral("PLCA TO timer"), QString::number(s.to_timer)},
        {QStringLiteral("PLCA burst"), QStringLiteral("%1, timer %2").arg(s.burst_count).arg(s.burst_timer)},
        {QStringLiteral("PLCA status"), reading.status_up ? QStringLiteral("up") : QStringLiteral("down")},
    };
    if (reading.segment_problems) {
        if (reading.segment_problems->empty())
            rows.push_back({QStringLiteral("PLCA segment"), QStringLiteral("ok")});
        for (const std::string &problem : *reading.segment_problems)
            rows.push_back({QStringLiteral("PLCA segment"), text(problem)});
    }
    return rows;
}

std::vector<DetailRow> cable_test_rows(const CableTestReport &report)
{
    std::vector<DetailRow> rows;
    for (const CablePairResult &pair : report.pairs)
        rows.push_back({text("Pair " + cable_pair_name(pair.pair)), text(pair_text(pair))});
    return rows;
}

nlohmann::ordered_json sqi_json(const std::optional<SignalQuality> &sqi)
{
    if (!sqi)
        return nullptr;
    return {{"value", sqi->value}, {"max", sqi->max}};
}

nlohmann::ordered_json link_down_json(const std::optional<LinkDownReason> &reason)
{
    if (!reason)
        return nullptr;
    const std::optional<std::string> detail = link_down_detail_word(*reason);
    return {{"reason", link_down_reason_word(reason->state)},
            {"detail", detail ? nlohmann::ordered_json(*detail) : nlohmann::ordered_json(nullptr)}};
}

nlohmann::ordered_json plca_json(const std::optional<PlcaReading> &reading)
{
    if (!reading)
        return nullptr;
    const PlcaSettings &s = reading->settings;
    nlohmann::ordered_json problems = nullptr;
    if (reading->segment_problems)
        problems = *reading->segment_problems;
    return {{"enabled", s.enabled},
            {"node_id", s.node_id},
            {"node_count", s.node_count},
            {"to_timer", s.to_timer},
            {"burst_count", s.burst_count},
            {"burst_timer", s.burst_timer},
            {"status", reading->status_up ? "up" : "down"},
            {"segment_problems", problems}};
}

nlohmann::ordered_json cable_pairs_json(const CableTestReport &report)
{
    nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
    for (const CablePairResult &pair : report.pairs)
        pairs.push_back({{"pair", cable_pair_name(pair.pair)},
                         {"result", std::string(cable_test_result_word(pair.result))},
                         {"fault_length_m", pair.fault_length_cm ? nlohmann::ordered_json(*pair.fault_length_cm / 100.0)
                                                                 : nlohmann::ordered_json(nullptr)}});
    return pairs;
}
