#include "watch_changes.h"

#include <algorithm>

#include "tidewell/can_setting_texts.h"
#include "tidewell/detail_model.h"
#include "t1_output.h"

namespace {

// Leaves field, before and after empty; add_if_changed starts from the same record and fills them
// in.
WatchChange presence(WatchChange::Kind kind, uint64_t serial, std::optional<uint16_t> interface_,
                     const std::string &name)
{
    WatchChange change;
    change.kind = kind;
    change.serial = serial;
    change.interface_ = interface_;
    change.name = name;
    return change;
}

void add_if_changed(std::vector<WatchChange> &changes, uint64_t serial, std::optional<uint16_t> interface_,
                    const std::string &name, const std::string &field, const std::string &before,
                    const std::string &after)
{
    if (before == after)
        return;
    WatchChange change = presence(WatchChange::Kind::Changed, serial, interface_, name);
    change.field = field;
    change.before = before;
    change.after = after;
    changes.push_back(std::move(change));
}

InterfaceDetails details_of(const InterfaceSnapshot &seen, uint16_t index)
{
    const Ttw_interface_status record = seen.status_record();
    InterfaceDetails details;
    details.index = index;
    details.type = record.type_;
    details.link_state = record.phy_interface.eth.link_state;
    details.link_mode = record.phy_interface.eth.link_mode;
    details.configured_modes = seen.configured_mode;
    return details;
}

// The rows of show that differ; the same type gives the same rows in the same order.
void row_changes(std::vector<WatchChange> &changes, uint64_t serial, uint16_t index, const InterfaceSnapshot &before,
                 const InterfaceSnapshot &after)
{
    const std::vector<DetailRow> old_rows = interface_detail_rows(details_of(before, index));
    const std::vector<DetailRow> new_rows = interface_detail_rows(details_of(after, index));
    for (size_t row = 0; row < new_rows.size() && row < old_rows.size(); ++row)
        add_if_changed(changes, serial, index, after.name, new_rows[row].item.toStdString(),
                       old_rows[row].data.toStdString(), new_rows[row].data.toStdString());
}

// One change of the model, as the lines it makes.
void render(std::vector<WatchChange> &changes, const DeviceChange &change, const DeviceSnapshot *before,
            const DeviceSnapshot *after, bool &rows_done)
{
    using Kind = DeviceChange::Kind;
    const uint16_t index = change.interface_;
    const InterfaceSnapshot *old_one = before && index < before->interfaces.size() ? &before->interfaces[index] : nullptr;
    const InterfaceSnapshot *new_one = after && index < after->interfaces.size() ? &after->interfaces[index] : nullptr;
    switch (change.kind) {
    case Kind::DeviceAppeared:
        changes.push_back(presence(WatchChange::Kind::Appeared, change.serial, std::nullopt, after->name));
        return;
    case Kind::DeviceVanished:
        changes.push_back(presence(WatchChange::Kind::Vanished, change.serial, std::nullopt, before->name));
        return;
    case Kind::DeviceName:
        add_if_changed(changes, change.serial, std::nullopt, after->name, "Name", before->name, after->name);
        return;
    case Kind::InterfaceAppeared:
        changes.push_back(presence(WatchChange::Kind::Appeared, change.serial, index, new_one->name));
        return;
    case Kind::InterfaceVanished:
        changes.push_back(presence(WatchChange::Kind::Vanished, change.serial, index, old_one->name));
        return;
    case Kind::InterfaceName:
        add_if_changed(changes, change.serial, index, new_one->name, "Name", old_one->name, new_one->name);
        return;
    case Kind::ConfiguredMode:
    case Kind::Link:
        // Both show as rows: compared once.
        if (!rows_done)
            row_changes(changes, change.serial, index, *old_one, *new_one);
        rows_done = true;
        return;
    case Kind::Can:
        // The CAN settings, then the controller state, in the order of show's rows.
        if (old_one->can_settings && new_one->can_settings)
            for (const CanSettingChange &setting :
                 can_setting_changes(new_one->type(), *old_one->can_settings, *new_one->can_settings))
                add_if_changed(changes, change.serial, index, new_one->name, setting.field, setting.before,
                               setting.after);
        // The controller state, not its counters: those move with every error frame.
        if (old_one->can_bus_state && new_one->can_bus_state)
            add_if_changed(changes, change.serial, index, new_one->name, "Bus state",
                           std::string(can_state_name(old_one->can_bus_state->state)),
                           std::string(can_state_name(new_one->can_bus_state->state)));
        return;
    case Kind::Diagnostics: {
        const EthDiagnostics none;
        const EthDiagnostics &was = old_one->diagnostics ? *old_one->diagnostics : none;
        const EthDiagnostics &now = new_one->diagnostics ? *new_one->diagnostics : none;
        add_if_changed(changes, change.serial, index, new_one->name, "SQI", sqi_text(was.sqi), sqi_text(now.sqi));
        add_if_changed(changes, change.serial, index, new_one->name, "Link down reason",
                       link_down_text(was.link_down), link_down_text(now.link_down));
        return;
    }
    case Kind::CableTest:
        add_if_changed(changes, change.serial, index, new_one->name, "Cable test",
                       cable_test_text(old_one->cable_test), cable_test_text(new_one->cable_test));
        return;
    case Kind::Plca:
        add_if_changed(changes, change.serial, index, new_one->name, "PLCA", plca_text(old_one->plca),
                       plca_text(new_one->plca));
        return;
    }
}

} // namespace

std::vector<WatchChange> snapshot_changes(const WatchSnapshot &before, const WatchSnapshot &after)
{
    std::vector<WatchChange> changes;
    std::optional<std::pair<uint64_t, uint16_t>> rows_of;
    for (const DeviceChange &change : changes_between(before, after)) {
        const std::pair<uint64_t, uint16_t> place{change.serial, change.interface_};
        bool rows_done = rows_of == place;
        render(changes, change, find_device(before, change.serial), find_device(after, change.serial), rows_done);
        if (rows_done)
            rows_of = place;
    }
    return changes;
}

std::vector<WatchChange> watched_part(std::vector<WatchChange> changes, uint64_t serial,
                                      std::optional<uint16_t> interface_)
{
    std::erase_if(changes, [&](const WatchChange &change) {
        return change.serial != serial || (interface_ && change.interface_ && *change.interface_ != *interface_);
    });
    return changes;
}
