/*
 * Converts between a word of link mode bits and the choices that the Ethernet mode dialog offers.
 * Decoding changes only the fields of the mode it finds, autonegotiated or fixed, and keeps the
 * others from the starting choice. Encoding builds a new word that has full duplex set in either
 * mode.
 */
#include "tidewell/mode_word_codec.h"

#include <array>

#include "tidewell/types.h"

namespace {
// The position in this table is the fixedItem number, so the order must match the radio items of
// the dialog.
constexpr std::array<uint32_t, 4> fixed_items{
    TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_LEADER,
    TW_ETH_LINK_MODE_100MBIT | TW_ETH_LINK_MODE_FOLLOWER,
    TW_ETH_LINK_MODE_1000MBIT | TW_ETH_LINK_MODE_LEADER,
    TW_ETH_LINK_MODE_1000MBIT | TW_ETH_LINK_MODE_FOLLOWER,
};
} // namespace

uint32_t fixed_item_bits(int fixedItem)
{
    // An index outside the table, such as -1, adds no bits.
    if (fixedItem < 0 || fixedItem >= int(fixed_items.size()))
        return 0;
    return fixed_items[static_cast<size_t>(fixedItem)];
}

EthModeChoice decode_mode_word(uint32_t modes, EthModeChoice start)
{
    EthModeChoice choice = start;
    if (modes & TW_ETH_LINK_MODE_ANEG) {
        choice.aneg = true;
        choice.aneg100 = modes & TW_ETH_LINK_MODE_100MBIT;
        choice.aneg1000 = modes & TW_ETH_LINK_MODE_1000MBIT;
        choice.anegLeader = modes & TW_ETH_LINK_MODE_LEADER;
        choice.anegFollower = modes & TW_ETH_LINK_MODE_FOLLOWER;
        return choice;
    }
    choice.aneg = false;
    for (size_t item = 0; item < fixed_items.size(); ++item) {
        // Both bits of an item must be set: 1000MBIT with FOLLOWER fails items 0 to 2 and matches
        // item 3. Without a match the item from start stays.
        if ((modes & fixed_items[item]) == fixed_items[item]) {
            choice.fixedItem = int(item);
            break;
        }
    }
    return choice;
}

uint32_t encode_mode_word(const EthModeChoice &choice)
{
    uint32_t word = TW_ETH_LINK_MODE_DUPLEX_FULL;
    if (!choice.aneg)
        return word | fixed_item_bits(choice.fixedItem);
    word |= TW_ETH_LINK_MODE_ANEG;
    if (choice.aneg100)
        word |= TW_ETH_LINK_MODE_100MBIT;
    if (choice.aneg1000)
        word |= TW_ETH_LINK_MODE_1000MBIT;
    if (choice.anegLeader)
        word |= TW_ETH_LINK_MODE_LEADER;
    if (choice.anegFollower)
        word |= TW_ETH_LINK_MODE_FOLLOWER;
    return word;
}

bool mode_choice_is_complete(const EthModeChoice &choice)
{
    if (!choice.aneg)
        return true;
    return (choice.aneg100 || choice.aneg1000) && (choice.anegLeader || choice.anegFollower);
}
