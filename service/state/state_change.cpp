#include "state/state_change.h"

bool StateChange::same_target(const StateChange &other) const
{
    return field == other.field && serial == other.serial &&
           (field == Field::device_name || interface_ == other.interface_);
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

void record_change(PersistedState &state, const StateChange &change)
{
    DeviceState &device = state[change.serial];
    switch (change.field) {
    case StateChange::Field::device_name: device.name = change.name; break;
    case StateChange::Field::interface_name: device.interfaces[change.interface_].name = change.name; break;
    case StateChange::Field::link_modes: device.interfaces[change.interface_].mode = change.mode; break;
    case StateChange::Field::can_settings: device.interfaces[change.interface_].can = change.can; break;
    }
}
