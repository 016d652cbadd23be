// The main window's CAN settings command: the dialog of one CAN interface,
// with the library calls it reads and writes through.
#include "main.h"

#include <memory>

#include <QAction>

#include "can_settings_form.h"
#include "device_tree_node.h"
#include "modal_run.h"
#include "tidewell/can_calls.h"
#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/diagnostic_line.h"
#include "tidewell/interface_types.h"
#include "tidewell/last_refusal.h"

void TTMainForm::CanSettingsPopupOn(QTreeWidgetItem *clicked)
{
    canSettingsPopupNode_ = node_address(clicked);
}

std::optional<NodeAddress> TTMainForm::canSettingsTarget() const
{
    return canSettingsPopupNode_ ? canSettingsPopupNode_ : node_address(selectedNode());
}

std::optional<Ttw_interface_type> TTMainForm::canType(const std::optional<NodeAddress> &target)
{
    if (!target || target->isDevice)
        return std::nullopt;
    Ttw_interface_status status{};
    const Ttw_status read = tw_get_interface_status(target->device, target->interface_, &status);
    write_diagnostic_line("tw_get_interface_status", read);
    if (read != TW_STATUS_SUCCESS || !is_can_type(status.type_))
        return std::nullopt;
    return status.type_;
}

void TTMainForm::CanSettingsUpdate()
{
    const std::optional<NodeAddress> target = canSettingsTarget();
    const bool can = canType(target).has_value();
    CanSettingsAction->setEnabled(can);
    // Whom it acts on, by the interface's name.
    QString name;
    if (can) {
        const Ttw_status read = tw_get_interface_name_string(target->device, target->interface_, name);
        write_diagnostic_line("tw_get_interface_name", read);
        if (read != TW_STATUS_SUCCESS)
            name.clear();
    }
    // A name comes from the device: "&" in it is a character, not a mnemonic.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    CanSettingsAction->setText(name.isEmpty() ? QStringLiteral("CAN settings\u2026")
                                              : QStringLiteral("CAN settings of %1\u2026").arg(name));
}

void TTMainForm::CanSettingsActionExecute()
{
    const std::optional<NodeAddress> target = canSettingsTarget();
    const std::optional<Ttw_interface_type> type = canType(target);
    if (!type)
        return;
    const uint16_t device = target->device;
    const uint16_t interface_ = target->interface_;

    const auto dialog = std::make_unique<TCanSettingsFrm>(this);
    write_diagnostic_line("tw_get_device_name", tw_get_device_name_string(device, dialog->deviceName));
    write_diagnostic_line("tw_get_interface_name",
                          tw_get_interface_name_string(device, interface_, dialog->interfaceName));
    dialog->interfaceType = *type;
    dialog->read = [device, interface_] {
        CanReading reading;
        reading.settingsStatus = read_can_settings(device, interface_, reading.settings);
        write_diagnostic_line("tw_get_can_settings", reading.settingsStatus);
        reading.busStatus = read_can_bus_state(device, interface_, reading.bus);
        write_diagnostic_line("tw_get_can_bus_state", reading.busStatus);
        return reading;
    };
    dialog->write = [device, interface_](const CanSettings &settings) {
        const Ttw_status status = write_can_settings(device, interface_, settings);
        const Outcome outcome{status, status == TW_STATUS_SUCCESS ? std::string() : last_refusal_reason()};
        write_diagnostic_line("tw_set_can_settings", status);
        return outcome;
    };
    // The dialog writes on OK itself; the detail list shows nothing of it.
    run_modal(*dialog);
}
