// The main window's T1 commands: the diagnostics dialog of one Ethernet port
// and the PLCA settings dialog of one 10BASE-T1S port, with the library calls
// they go through. They act on the same node as the CAN settings entry: the
// one right-clicked, else the selected.
#include "main.h"

#include <memory>

#include <QAction>

#include "device_tree_node.h"
#include "eth_diagnostics_form.h"
#include "modal_run.h"
#include "plca_settings_form.h"
#include "tidewell/client_api.h"
#include "tidewell/client_api_strings.h"
#include "tidewell/diagnostic_line.h"
#include "tidewell/interface_types.h"
#include "tidewell/last_refusal.h"
#include "tidewell/t1_calls.h"

namespace {

// The node's interface type, read from the library (a failed read writes its
// diagnostic line); empty for the device node or a failed read.
std::optional<Ttw_interface_type> interface_type(const std::optional<NodeAddress> &target)
{
    if (!target || target->isDevice)
        return std::nullopt;
    Ttw_interface_status status{};
    const Ttw_status read = tw_get_interface_status(target->device, target->interface_, &status);
    write_diagnostic_line("tw_get_interface_status", read);
    if (read != TW_STATUS_SUCCESS)
        return std::nullopt;
    return status.type_;
}

// "What of NAME…" for a node with a name, "What…" without one; "&" in a name
// from the device is a character, not a mnemonic.
QString entry_caption(const QString &what, const std::optional<NodeAddress> &target, bool applies)
{
    QString name;
    if (applies) {
        const Ttw_status read = tw_get_interface_name_string(target->device, target->interface_, name);
        write_diagnostic_line("tw_get_interface_name", read);
        if (read != TW_STATUS_SUCCESS)
            name.clear();
    }
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return name.isEmpty() ? what + QStringLiteral("\u2026") : QStringLiteral("%1 of %2\u2026").arg(what, name);
}

} // namespace

void TTMainForm::DiagnosticsUpdate()
{
    const std::optional<NodeAddress> target = canSettingsTarget();
    const std::optional<Ttw_interface_type> type = interface_type(target);
    const bool ethernet = type && is_ethernet_type(*type);
    DiagnosticsAction->setEnabled(ethernet);
    DiagnosticsAction->setText(entry_caption(QStringLiteral("Diagnostics"), target, ethernet));
}

void TTMainForm::DiagnosticsActionExecute()
{
    const std::optional<NodeAddress> target = canSettingsTarget();
    const std::optional<Ttw_interface_type> type = interface_type(target);
    if (!type || !is_ethernet_type(*type))
        return;
    const uint16_t device = target->device;
    const uint16_t interface_ = target->interface_;

    const auto dialog = std::make_unique<TEthDiagnosticsFrm>(this);
    write_diagnostic_line("tw_get_device_name", tw_get_device_name_string(device, dialog->deviceName));
    write_diagnostic_line("tw_get_interface_name",
                          tw_get_interface_name_string(device, interface_, dialog->interfaceName));
    dialog->read = [device, interface_] {
        EthDiagnosticsRead got;
        got.status = read_eth_diagnostics(device, interface_, got.diagnostics);
        write_diagnostic_line("tw_get_eth_diagnostics", got.status);
        return got;
    };
    dialog->startCableTest = [device, interface_] {
        const Ttw_status status = start_cable_test(device, interface_);
        const Outcome outcome{status, status == TW_STATUS_SUCCESS ? std::string() : last_refusal_reason()};
        write_diagnostic_line("tw_start_cable_test", status);
        return outcome;
    };
    dialog->readCableTest = [device, interface_] {
        CableTestRead got;
        got.status = read_cable_test(device, interface_, got.report);
        write_diagnostic_line("tw_get_cable_test_result", got.status);
        return got;
    };
    run_modal(*dialog);
}

void TTMainForm::PlcaSettingsUpdate()
{
    const std::optional<NodeAddress> target = canSettingsTarget();
    const bool t1s = interface_type(target) == TW_INTERFACE_T1S;
    PlcaSettingsAction->setEnabled(t1s);
    PlcaSettingsAction->setText(entry_caption(QStringLiteral("PLCA settings"), target, t1s));
}

void TTMainForm::PlcaSettingsActionExecute()
{
    const std::optional<NodeAddress> target = canSettingsTarget();
    if (interface_type(target) != TW_INTERFACE_T1S)
        return;
    const uint16_t device = target->device;
    const uint16_t interface_ = target->interface_;

    const auto dialog = std::make_unique<TPlcaSettingsFrm>(this);
    write_diagnostic_line("tw_get_device_name", tw_get_device_name_string(device, dialog->deviceName));
    write_diagnostic_line("tw_get_interface_name",
                          tw_get_interface_name_string(device, interface_, dialog->interfaceName));
    dialog->read = [device, interface_] {
        PlcaRead got;
        got.status = read_plca(device, interface_, got.reading);
        write_diagnostic_line("tw_get_plca_settings", got.status);
        return got;
    };
    dialog->write = [device, interface_](const PlcaSettings &settings) {
        const Ttw_status status = write_plca(device, interface_, settings);
        const Outcome outcome{status, status == TW_STATUS_SUCCESS ? std::string() : last_refusal_reason()};
        write_diagnostic_line("tw_set_plca_settings", status);
        return outcome;
    };
    run_modal(*dialog);
}
