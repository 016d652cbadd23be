#include "tidewell/can_setting_texts.h"

#include "tidewell/can_texts.h"

std::vector<CanSettingText> can_timing_texts(Ttw_interface_type type, const CanSettings &settings)
{
    std::vector<CanSettingText> texts{{"Bit rate", bitrate_text(settings.bitrate)},
                                      {"Sample point", sample_point_text(settings.sample_point)}};
    if (type == TW_INTERFACE_CAN_FD || type == TW_INTERFACE_CAN_XL)
        texts.push_back({"Data bit rate", settings.data_bitrate == 0
                                              ? std::string("(none)")
                                              : bitrate_text(settings.data_bitrate) + ", sample point " +
                                                    sample_point_text(settings.data_sample_point)});
    return texts;
}

std::vector<CanSettingChange> can_setting_changes(Ttw_interface_type type, const CanSettings &before,
                                                  const CanSettings &after)
{
    const std::vector<CanSettingText> old_texts = can_setting_texts(type, before);
    const std::vector<CanSettingText> new_texts = can_setting_texts(type, after);
    std::vector<CanSettingChange> changes;
    for (size_t row = 0; row < old_texts.size() && row < new_texts.size(); ++row) {
        if (old_texts[row].text != new_texts[row].text)
            changes.push_back({new_texts[row].field, old_texts[row].text, new_texts[row].text});
    }
    return changes;
}

std::vector<CanSettingText> can_setting_texts(Ttw_interface_type type, const CanSettings &settings)
{
    std::vector<CanSettingText> texts = can_timing_texts(type, settings);
    texts.push_back({"Restart after bus-off",
                     settings.restart_ms ? std::to_string(settings.restart_ms) + " ms" : std::string("never")});
    return texts;
}
