#include "state/state_change.h"

#include <utility>

bool StateChange::same_target(const StateChange &other) const
{
    // A device name belongs to no interface, so interface_ is ignored for it; two link mode
    // changes on interfaces 0 and 1 of one device are different targets.
    return field == other.field && serial == other.serial &&
           (field == Field::device_name || interface_ == other.interface_);
}

StateChange StateChange::device_name(uint64_t serial, std::string name)
{
    return {.field = Field::device_name, .serial = serial, .name = std::move(name)};
}

StateChange StateChange::interface_name(uint64_t serial, uint16_t interface_, std::string name)
{
    return {.field = Field::interface_name, .serial = serial, .interface_ = interface_, .name = std::move(name)};
}

StateChange StateChange::link_modes(uint64_t serial, uint16_t interface_, uint16_t mode)
{
    return {.field = Field::link_modes, .serial = serial, .interface_ = interface_, .name = {}, .mode = mode};
}

StateChange StateChange::can_settings(uint64_t serial, uint16_t interface_, const CanSettings &can)
{
    return {.field = Field::can_settings, .serial = serial, .interface_ = interface_, .name = {}, .mode = 0, .can = can};
}

StateChange StateChange::plca_settings(uint64_t serial, uint16_t interface_, const PlcaSettings &plca)
{
    StateChange change;
    change.field = Field::plca_settings;
    change.serial = serial;
    change.interface_ = interface_;
    change.plca = plca;
    return change;
}

StateChange StateChange::with_name(std::string replaced) const
{
    StateChange undo = *this;
    undo.name = std::move(replaced);
    return undo;
}

StateChange StateChange::with_mode(uint16_t replaced) const
{
    StateChange undo = *this;
    undo.mode = replaced;
    return undo;
}

StateChange StateChange::with_can(const CanSettings &replaced) const
{
    StateChange undo = *this;
    undo.can = replaced;
    return undo;
}

StateChange StateChange::with_plca(const PlcaSettings &replaced) const
{
    StateChange undo = *this;
    undo.plca = replaced;
    return undo;
}

void record_change(PersistedState &state, const StateChange &change)
{
    DeviceState &device = state[change.serial];
    switch (change.field) {
    case StateChange::Field::device_name: device.name = change.name; break;
    case StateChange::Field::interface_name: device.interfaces[change.interface_].name = change.name; break;
    case StateChange::Field::link_modes: device.interfaces[change.interface_].mode = change.mode; break;
    case StateChange::Field::can_settings: device.interfaces[change.interface_].can = change.can; break;
    case StateChange::Field::plca_settings: device.interfaces[change.interface_].plca = change.plca; break;
    }
}
