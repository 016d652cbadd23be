/*
 * Moves CAN settings and bus state between the library's C records and the program's own types.
 * Each function starts from a zeroed record, sets its size, makes one library call and returns
 * that call's status unchanged. The readers fill the caller's object from the record only after a
 * success.
 */
#include "tidewell/can_calls.h"

#include "tidewell/client_api.h"

Ttw_status read_can_settings(uint16_t device, uint16_t interface_, CanSettings &settings)
{
    Ttw_can_settings record{};
    record.struct_size = sizeof record;
    const Ttw_status status = tw_get_can_settings(device, interface_, &record);
    // On failure the caller's object keeps its earlier values, so the status has to be tested
    // before they are used.
    if (status == TW_STATUS_SUCCESS)
        settings = {record.bitrate, record.sample_point, record.data_bitrate,
                    record.data_sample_point, record.restart_ms};
    return status;
}

Ttw_status write_can_settings(uint16_t device, uint16_t interface_, const CanSettings &settings)
{
    Ttw_can_settings record{};
    record.struct_size = sizeof record;
    record.bitrate = settings.bitrate;
    record.sample_point = settings.sample_point;
    record.data_bitrate = settings.data_bitrate;
    record.data_sample_point = settings.data_sample_point;
    record.restart_ms = settings.restart_ms;
    return tw_set_can_settings(device, interface_, &record);
}

Ttw_status read_can_bus_state(uint16_t device, uint16_t interface_, CanBusState &state)
{
    Ttw_can_bus_state record{};
    record.struct_size = sizeof record;
    const Ttw_status status = tw_get_can_bus_state(device, interface_, &record);
    if (status == TW_STATUS_SUCCESS)
        state = {record.state, record.tx_errors, record.rx_errors};
    return status;
}
