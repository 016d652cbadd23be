#include "tidewell/mode_word_choices.h"

#include <array>

#include "tidewell/link_mode_setting.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/types.h"

namespace {
// The dialog's fixed items, by index.
constexpr std::array<LinkModeSetting, 4> fixed_items{{
    {false, TW_ETH_LINK_MODE_100MBIT, TW_ETH_LINK_MODE_LEADER},
    {false, TW_ETH_LINK_MODE_100MBIT, TW_ETH_LINK_MODE_FOLLOWER},
    {false, TW_ETH_LINK_MODE_1000MBIT, TW_ETH_LINK_MODE_LEADER},
    {false, TW_ETH_LINK_MODE_1000MBIT, TW_ETH_LINK_MODE_FOLLOWER},
}};

LinkModeSetting setting_of(const EthModeChoice &choice)
{
    if (!choice.aneg) {
        if (choice.fixedItem < 0 || choice.fixedItem >= int(fixed_items.size()))
            return {};
        return fixed_items[static_cast<size_t>(choice.fixedItem)];
    }
    LinkModeSetting setting{true, 0, 0};
    if (choice.aneg100)
        setting.speeds |= TW_ETH_LINK_MODE_100MBIT;
    if (choice.aneg1000)
        setting.speeds |= TW_ETH_LINK_MODE_1000MBIT;
    if (choice.anegLeader)
        setting.roles |= TW_ETH_LINK_MODE_LEADER;
    if (choice.anegFollower)
        setting.roles |= TW_ETH_LINK_MODE_FOLLOWER;
    return setting;
}
} // namespace

EthModeChoice decode_mode_word(uint32_t modes, EthModeChoice start)
{
    // Only the low 16 bits carry meaning; the setting keeps the named ones it uses.
    const LinkModeSetting setting = link_mode_setting_of(static_cast<uint16_t>(modes));
    EthModeChoice choice = start;
    choice.aneg = setting.aneg;
    if (setting.aneg) {
        choice.aneg100 = setting.speeds & TW_ETH_LINK_MODE_100MBIT;
        choice.aneg1000 = setting.speeds & TW_ETH_LINK_MODE_1000MBIT;
        choice.anegLeader = setting.roles & TW_ETH_LINK_MODE_LEADER;
        choice.anegFollower = setting.roles & TW_ETH_LINK_MODE_FOLLOWER;
        return choice;
    }
    for (size_t item = 0; item < fixed_items.size(); ++item) {
        if ((setting.speeds & fixed_items[item].speeds) && (setting.roles & fixed_items[item].roles)) {
            choice.fixedItem = int(item);
            break;
        }
    }
    return choice;
}

uint32_t encode_mode_word(const EthModeChoice &choice)
{
    return link_mode_word(setting_of(choice));
}

bool mode_choice_is_complete(const EthModeChoice &choice)
{
    return !choice.aneg || mode_word_is_complete(static_cast<uint16_t>(encode_mode_word(choice)));
}
