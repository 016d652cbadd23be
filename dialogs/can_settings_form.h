// The modal dialog of one CAN interface's bit timing. It shows the settings
// in force and the bus state (read when it opens, and again on Refresh) beside
// edits for new settings. OK reads the edits (a malformed one is named in an
// error message and nothing is written), hands the settings to the writer
// and closes once it succeeds; a refusal is shown in the dialog, which stays
// open, its status followed by the service's reason. The dialog never calls the library: the command gives it a reader and
// a writer that do, and that write the console lines.
//
// Use: create it owned by the main window, set deviceName, interfaceName,
// interfaceType, read and write, run it modally; after OK (1) settings holds
// what was written.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "tidewell/can_bus_state.h"
#include "tidewell/can_settings.h"
#include "tidewell/outcome.h"
#include "tidewell/types.h"
#include "modal_form.h"

class LabelledEdit;
class QGroupBox;
class QLabel;
class QPushButton;

// One read of the interface: each part with the status of its call; a part
// whose status is not 0 holds nothing read.
struct CanReading {
    Ttw_status settingsStatus = TW_STATUS_SUCCESS;
    CanSettings settings;
    Ttw_status busStatus = TW_STATUS_SUCCESS;
    CanBusState bus;
};

class TCanSettingsFrm : public TModalForm {
    Q_OBJECT
public:
    explicit TCanSettingsFrm(QWidget *owner);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *DeviceNameText;
    QLabel *InterfaceNameText;
    QGroupBox *InForceGB;  // "In force": what the interface runs now, read-only
    LabelledEdit *BitrateText;
    LabelledEdit *SamplePointText;
    LabelledEdit *DataBitrateText;
    LabelledEdit *DataSamplePointText;
    LabelledEdit *RestartText;
    LabelledEdit *BusStateText;
    LabelledEdit *ErrorCountersText;
    QPushButton *RefreshBtn;
    QGroupBox *NewSettingsGB;  // "New settings": what OK writes
    LabelledEdit *BitrateEdit;
    LabelledEdit *SamplePointEdit;
    LabelledEdit *DataBitrateEdit;      // CAN FD and CAN XL only
    LabelledEdit *DataSamplePointEdit;  // CAN FD and CAN XL only
    LabelledEdit *RestartEdit;
    QLabel *OffBusNote;  // under the new settings: OK takes the port off the bus for a moment
    QLabel *StatusText;  // why the last read or write failed; empty when none did
    QPushButton *OK;
    QPushButton *CancelBtn;

    QString deviceName;                                  // in
    QString interfaceName;                               // in
    Ttw_interface_type interfaceType = TW_INTERFACE_CAN;  // in: decides the data-phase edits
    std::function<CanReading()> read;                    // in: reads the interface
    std::function<Outcome(const CanSettings &)> write;  // in: writes; success closes the dialog
    CanSettings settings;                                // out: what OK wrote

private:
    void FormShow() override;
    void RefreshBtnClick();
    // OK is refused while an edit is malformed or the writer refuses.
    void FormCloseQuery(bool &CanClose) override;

    // Reads the interface into the "In force" group; the settings when they were read.
    std::optional<CanSettings> readInForce();
    void fillEdits(const CanSettings &from);
    bool hasDataPhase() const;
};
