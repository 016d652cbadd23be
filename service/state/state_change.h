// One change to what the service remembers: a device's name, an interface's
// name, an interface's configured link modes, its CAN or its PLCA settings, addressed like the state file
// (serial number, interface index), so it stays valid across a reload.
#pragma once

#include <cstdint>
#include <string>

#include "state/persisted_state.h"

struct StateChange {
    enum class Field { device_name, interface_name, link_modes, can_settings, plca_settings };
    Field field = Field::device_name;
    uint64_t serial = 0;
    uint16_t interface_ = 0;  // not for device_name
    std::string name;         // device_name, interface_name
    uint16_t mode = 0;        // link_modes
    CanSettings can{};        // can_settings
    PlcaSettings plca{};      // plca_settings

    // A change of each field, with the value it sets.
    static StateChange device_name(uint64_t serial, std::string name);
    static StateChange interface_name(uint64_t serial, uint16_t interface_, std::string name);
    static StateChange link_modes(uint64_t serial, uint16_t interface_, uint16_t mode);
    static StateChange can_settings(uint64_t serial, uint16_t interface_, const CanSettings &can);
    static StateChange plca_settings(uint64_t serial, uint16_t interface_, const PlcaSettings &plca);

    // True when both set the same field of the same device or interface.
    bool same_target(const StateChange &other) const;

    // This change with another value: the undo of a change is the change
    // holding the value it replaced.
    StateChange with_name(std::string replaced) const;
    StateChange with_mode(uint16_t replaced) const;
    StateChange with_can(const CanSettings &replaced) const;
    StateChange with_plca(const PlcaSettings &replaced) const;
};

// Records `change` in `state`.
void record_change(PersistedState &state, const StateChange &change);

// A change as a device backend carried it out: the change itself, the change
// that puts the value it replaced back, and the log line that reports it.
struct AppliedChange {
    StateChange change;
    StateChange undo;
    std::string description;
    // The backend's own handle on what it changes (the host: the interface's
    // index and name), checked again when the change is carried out.
    std::string target = {};
};
