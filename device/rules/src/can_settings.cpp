#include "tidewell/can_settings.h"

#include "tidewell/can_texts.h"
#include "tidewell/interface_types.h"

namespace {

// Whether the settings name a data phase at all.
bool names_data_phase(const CanSettings &settings)
{
    return settings.data_bitrate != 0 || settings.data_sample_point != 0;
}

uint32_t max_data_bitrate(Ttw_interface_type type)
{
    return type == TW_INTERFACE_CAN_XL ? kCanXlMaxDataBitrate : kCanFdMaxDataBitrate;
}

} // namespace

Ttw_status check_can_settings(Ttw_interface_type type, const CanSettings &settings)
{
    if (!is_can_type(type))
        return TW_STATUS_INVALID_INTERFACE;
    if (settings.bitrate == 0 || settings.sample_point >= 1000 || settings.data_sample_point >= 1000)
        return TW_STATUS_INVALID_ARGUMENT;
    if (settings.bitrate < kCanMinBitrate || settings.bitrate > kCanMaxBitrate)
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    if (!names_data_phase(settings))
        return TW_STATUS_SUCCESS;
    if (!has_data_phase(type))
        return TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
    if (settings.data_bitrate == 0 || settings.data_bitrate < settings.bitrate)
        return TW_STATUS_INVALID_COMBINATION;
    return settings.data_bitrate > max_data_bitrate(type) ? TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE
                                                          : TW_STATUS_SUCCESS;
}

std::string can_settings_refusal_reason(Ttw_interface_type type, const CanSettings &settings)
{
    // In the order check_can_settings tests, so the reason names the fault it answered.
    switch (check_can_settings(type, settings)) {
    case TW_STATUS_SUCCESS:
        return {};
    case TW_STATUS_INVALID_INTERFACE:
        return "only CAN interfaces have CAN settings";
    case TW_STATUS_INVALID_ARGUMENT:
        if (settings.bitrate == 0)
            return "a bit rate is needed";
        return "a sample point must be below 100 %";
    case TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE:
        if (settings.bitrate < kCanMinBitrate || settings.bitrate > kCanMaxBitrate)
            return "the bit rate must be " + bitrate_text(kCanMinBitrate) + " to " + bitrate_text(kCanMaxBitrate);
        if (!has_data_phase(type))
            return "classic CAN has no data phase";
        return "the data bit rate must be at most " + bitrate_text(max_data_bitrate(type));
    default:
        if (settings.data_bitrate == 0)
            return "a data sample point needs a data bit rate";
        return "the data bit rate must be at least the bit rate";
    }
}

CanSettings default_can_settings(Ttw_interface_type type)
{
    CanSettings settings;
    if (!is_can_type(type))
        return settings;
    settings.bitrate = 500'000;
    if (has_data_phase(type))
        settings.data_bitrate = 2'000'000;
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
