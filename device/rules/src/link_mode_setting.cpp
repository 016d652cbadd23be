/*
 * Packs a link-mode setting into a word and unpacks it again. Unpacking drops the bits a setting
 * has no place for, and the exact variant detects such a loss by packing the result again.
 */
#include "tidewell/link_mode_setting.h"

#include "tidewell/interface_types.h"
#include "tidewell/mode_word_rule.h"
#include "tidewell/types.h"

uint16_t link_mode_word(const LinkModeSetting &setting)
{
    // The masks keep stray bits in the two fields from switching on other parts of the word.
    uint16_t word = TW_ETH_LINK_MODE_DUPLEX_FULL | (setting.speeds & kLinkModeSpeedBits)
                    | (setting.roles & kLinkModeRoleBits);
    if (setting.aneg)
        word |= TW_ETH_LINK_MODE_ANEG;
    return word;
}

LinkModeSetting link_mode_setting_of(uint16_t word)
{
    return {(word & TW_ETH_LINK_MODE_ANEG) != 0, static_cast<uint16_t>(word & kLinkModeSpeedBits),
            static_cast<uint16_t>(word & kLinkModeRoleBits)};
}

std::optional<LinkModeSetting> exact_link_mode_setting(uint16_t word)
{
    const LinkModeSetting setting = link_mode_setting_of(word);
    // A word with the prefer bit, for instance, comes back without it and so differs from the
    // original.
    if (link_mode_word(setting) != word || !mode_word_is_complete(word))
        return std::nullopt;
    return setting;
}
