#include "tidewell/t1_calls.h"

#include <string_view>

#include "tidewell/client_api.h"

Ttw_status read_eth_diagnostics(uint16_t device, uint16_t interface_, EthDiagnostics &diagnostics)
{
    Ttw_eth_diagnostics record{};
    record.struct_size = sizeof record;
    const Ttw_status status = tw_get_eth_diagnostics(device, interface_, &record);
    if (status != TW_STATUS_SUCCESS)
        return status;
    diagnostics = {};
    if (record.sqi_valid)
        diagnostics.sqi = SignalQuality{record.sqi, record.sqi_max};
    if (record.link_down_valid)
        diagnostics.link_down = LinkDownReason{record.link_down_state, record.link_down_substate};
    if (record.link_down_count_valid)
        diagnostics.link_down_count = record.link_down_count;
    return status;
}

Ttw_status start_cable_test(uint16_t device, uint16_t interface_)
{
    return tw_start_cable_test(device, interface_);
}

Ttw_status read_cable_test(uint16_t device, uint16_t interface_, CableTestReport &report)
{
    Ttw_cable_test_result record{};
    record.struct_size = sizeof record;
    const Ttw_status status = tw_get_cable_test_result(device, interface_, &record);
    if (status != TW_STATUS_SUCCESS)
        return status;
    report = {};
    report.state = static_cast<CableTestState>(record.state);
    for (uint8_t i = 0; i < record.pair_count && i < kMaxCablePairs; ++i) {
        const Ttw_cable_pair &pair = record.pairs[i];
        CablePairResult result{pair.pair, static_cast<CableTestResult>(pair.result), std::nullopt};
        if (pair.fault_length_valid)
            result.fault_length_cm = pair.fault_length_cm;
        report.pairs.push_back(result);
    }
    return status;
}

Ttw_status read_plca(uint16_t device, uint16_t interface_, PlcaReading &reading)
{
    Ttw_plca_settings record{};
    record.struct_size = sizeof record;
    const Ttw_status status = tw_get_plca_settings(device, interface_, &record);
    if (status != TW_STATUS_SUCCESS)
        return status;
    reading = {};
    reading.settings = {record.enabled != 0, record.node_id,     record.node_count,
                        record.to_timer,     record.burst_count, record.burst_timer};
    reading.status_up = record.status_up != 0;
    if (record.on_segment) {
        reading.segment_problems.emplace();
        std::string_view text(record.segment_problems);
        while (!text.empty()) {
            const size_t end = text.find('\n');
            reading.segment_problems->emplace_back(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
    }
    return status;
}

Ttw_status write_plca(uint16_t device, uint16_t interface_, const PlcaSettings &settings)
{
    Ttw_plca_settings record{};
    record.struct_size = sizeof record;
    record.enabled = settings.enabled ? 1 : 0;
    record.node_id = settings.node_id;
    record.node_count = settings.node_count;
    record.to_timer = settings.to_timer;
    record.burst_count = settings.burst_count;
    record.burst_timer = settings.burst_timer;
    return tw_set_plca_settings(device, interface_, &record);
}
