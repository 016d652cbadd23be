/*
 * Decides whether a set of CAN bit timings may run on a given interface type, and fills in what
 * was left open. A sample point of 0 means "use the usual one for this bit rate", so the check
 * lets it pass and settings_in_force replaces it.
 */
#include "tidewell/can_settings.h"

#include "tidewell/interface_types.h"

Ttw_status check_can_settings(Ttw_interface_type type, const CanSettings &settings)
{
    if (!is_can_type(type))
        return TW_STATUS_INVALID_INTERFACE;
    if (settings.bitrate == 0 || settings.sample_point >= 1000 || settings.data_sample_point >= 1000)
        return TW_STATUS_INVALID_ARGUMENT;
    if (settings.bitrate < kCanMinBitrate || settings.bitrate > kCanMaxBitrate)
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    // A data sample point without a data bit rate still counts as a data phase, so it is refused
    // further down instead of being silently ignored.
    const bool has_data_phase = settings.data_bitrate != 0 || settings.data_sample_point != 0;
    if (!has_data_phase)
        return TW_STATUS_SUCCESS;
    if (type == TW_INTERFACE_CAN)
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    if (settings.data_bitrate == 0 || settings.data_bitrate < settings.bitrate)
        return TW_STATUS_INVALID_COMBINATION;
    const uint32_t max_data = type == TW_INTERFACE_CAN_XL ? kCanXlMaxDataBitrate : kCanFdMaxDataBitrate;
    return settings.data_bitrate > max_data ? TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE : TW_STATUS_SUCCESS;
}

CanSettings default_can_settings(Ttw_interface_type type)
{
    CanSettings settings;
    if (!is_can_type(type))
        return settings;
    settings.bitrate = 500'000;
    if (type != TW_INTERFACE_CAN)
        settings.data_bitrate = 2'000'000;
    // A CAN FD or CAN XL default comes out as 500 kbit/s at 875 and 2 Mbit/s at 750.
    return settings_in_force(settings);
}

uint16_t default_sample_point(uint32_t bitrate)
{
    // The recommendation of CAN practice, which Linux follows too.
    if (bitrate > 800'000)
        return 750;
    if (bitrate > 500'000)
        return 800;
    return 875;
}

CanSettings settings_in_force(const CanSettings &settings)
{
    CanSettings running = settings;
    if (running.sample_point == 0)
        running.sample_point = default_sample_point(running.bitrate);
    // Without a data bit rate the data sample point must stay 0: a filled-in value would make
    // check_can_settings see a data phase.
    if (running.data_bitrate != 0 && running.data_sample_point == 0)
        running.data_sample_point = default_sample_point(running.data_bitrate);
    return running;
}
