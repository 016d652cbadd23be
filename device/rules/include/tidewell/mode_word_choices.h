// The Ethernet modes dialog's view of the link-mode setting (link_mode_setting.h):
// auto-negotiation with allowed 100/1000 Mbit/s speeds and roles, or one of
// four fixed speed-and-role items. Free of widgets.
#pragma once

#include <cstdint>

// The four fixed speed-and-role items, by index; -1 means none chosen.
enum FixedModeItem : int {
    FixedModeNone = -1,
    FixedMode100Leader = 0,
    FixedMode100Follower = 1,
    FixedMode1000Leader = 2,
    FixedMode1000Follower = 3,
};

struct EthModeChoice {
    bool aneg = false;          // auto-negotiation (true) or fixed mode (false)
    bool aneg100 = false;       // auto-negotiation may use 100 Mbit/s
    bool aneg1000 = false;      // auto-negotiation may use 1000 Mbit/s
    bool anegLeader = false;    // auto-negotiation may make the interface leader
    bool anegFollower = false;  // auto-negotiation may make the interface follower
    int fixedItem = FixedModeNone;

    bool operator==(const EthModeChoice &) const = default;
};

// Decodes a mode word on top of `start` (the controls as they stand): with the
// aneg bit the four allowances follow the word and the fixed item stays; without
// it the first matching fixed item is chosen (100M before 1000M, leader before
// follower), and with no complete pair the fixed item and allowances stay.
EthModeChoice decode_mode_word(uint32_t modes, EthModeChoice start = {});

// Encodes the choice: full duplex always; the aneg bit and each allowed speed
// and role, or the fixed item's speed and role (0x80 alone when none is chosen).
uint32_t encode_mode_word(const EthModeChoice &choice);

// The dialog's OK check: an auto-negotiation choice needs at least one speed
// and one role (mode_word_is_complete); a fixed choice is never refused.
bool mode_choice_is_complete(const EthModeChoice &choice);
