// The modal dialog of one 10BASE-T1S port's PLCA settings: the six values as
// edits, filled from what is in force when it opens, and the PLCA status and
// the segment check's findings read-only. OK reads the edits (a malformed one
// is named in an error message and nothing is written), hands the settings
// to the writer and closes once it succeeds; a refusal is shown in the
// dialog, which stays open, its status followed by the service's reason. The
// dialog never calls the library: the command gives it a reader and a writer.
#pragma once

#include <functional>

#include <QString>

#include "tidewell/outcome.h"
#include "tidewell/t1_readings.h"
#include "tidewell/types.h"
#include "modal_form.h"

class LabelledEdit;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// One read of the port; a status other than 0 means nothing was read.
struct PlcaRead {
    Ttw_status status = TW_STATUS_SUCCESS;
    PlcaReading reading;
};

class TPlcaSettingsFrm : public TModalForm {
    Q_OBJECT
public:
    explicit TPlcaSettingsFrm(QWidget *owner);

    QLabel *DeviceNameText;
    QLabel *InterfaceNameText;
    QCheckBox *EnabledCB;
    LabelledEdit *NodeIdEdit;
    LabelledEdit *NodeCountEdit;
    LabelledEdit *ToTimerEdit;
    LabelledEdit *BurstCountEdit;
    LabelledEdit *BurstTimerEdit;
    LabelledEdit *PlcaStatusText;       // read-only: "up" or "down"
    QPlainTextEdit *SegmentText;        // read-only: the segment check's findings
    QLabel *StatusText;                 // why the last read or write failed; empty when none did
    QPushButton *OK;
    QPushButton *CancelBtn;

    QString deviceName;                                  // in
    QString interfaceName;                               // in
    std::function<PlcaRead()> read;                      // in: reads the port
    std::function<Outcome(const PlcaSettings &)> write;  // in: writes; success closes the dialog
    PlcaSettings settings;                               // out: what OK wrote

private:
    void FormShow() override;
    // OK is refused while an edit is malformed or the writer refuses.
    void FormCloseQuery(bool &CanClose) override;
};
