// The link-mode word as a setting, and back: auto-negotiation limited to some
// speeds and roles, or one fixed speed and role; always full duplex. The
// Ethernet modes dialog's choices (mode_word_choices.h) and the command line's
// "aneg ... / fixed ..." syntax are two views of this one codec.
#pragma once

#include <cstdint>
#include <optional>

struct LinkModeSetting {
    bool aneg = false;    // auto-negotiation (true) or fixed mode (false)
    uint16_t speeds = 0;  // speed bits: those allowed, or the one fixed speed
    uint16_t roles = 0;   // role bits: those allowed, or the one fixed role

    bool operator==(const LinkModeSetting &) const = default;
};

// Full duplex, the aneg bit when negotiating, and the speed and role bits.
uint16_t link_mode_word(const LinkModeSetting &setting);

// The word's aneg bit, speed bits and role bits; every other bit is dropped.
LinkModeSetting link_mode_setting_of(uint16_t word);

// The complete setting that gives back exactly `word`, or nothing when the word
// holds bits a setting cannot express (prefer, half duplex, no full duplex) or
// lacks a speed or a role (see mode_word_is_complete).
std::optional<LinkModeSetting> exact_link_mode_setting(uint16_t word);
