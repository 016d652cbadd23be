// The modal dialog of one Ethernet port's diagnostics: the signal quality
// index, why the link is down, and a cable test. "Run cable test" starts one
// and polls its result, showing progress meanwhile (the link is down while it
// runs), then the result of each pair with the fault's distance where the PHY
// measured one. The dialog never calls the library: the command gives it the
// reader, the starter and the result reader.
#pragma once

#include <functional>

#include <QString>

#include "tidewell/outcome.h"
#include "tidewell/t1_readings.h"
#include "tidewell/types.h"
#include "modal_form.h"

class LabelledEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

struct EthDiagnosticsRead {
    Ttw_status status = TW_STATUS_SUCCESS;
    EthDiagnostics diagnostics;
};

struct CableTestRead {
    Ttw_status status = TW_STATUS_SUCCESS;
    CableTestReport report;
};

class TEthDiagnosticsFrm : public TModalForm {
    Q_OBJECT
public:
    explicit TEthDiagnosticsFrm(QWidget *owner);

    QLabel *DeviceNameText;
    QLabel *InterfaceNameText;
    LabelledEdit *SqiText;        // "6/7"; empty while there is no reading
    LabelledEdit *LinkDownText;   // the reason's words; empty while up or unknown
    LabelledEdit *LinkDownCountText;
    QPushButton *RunCableTestBtn;
    QProgressBar *CableTestProgress;  // shown while the test runs
    QPlainTextEdit *CableTestText;    // the result per pair
    QLabel *StatusText;               // why the last call failed; empty when none did
    QPushButton *CloseBtn;
    QTimer *PollTimer;                // reads the test's result while it runs

    QString deviceName;                                 // in
    QString interfaceName;                              // in
    std::function<EthDiagnosticsRead()> read;           // in
    std::function<Outcome()> startCableTest;            // in
    std::function<CableTestRead()> readCableTest;       // in

private:
    void FormShow() override;
    void readDiagnostics();
    void RunCableTestBtnClick();
    void poll();
    void showReport(const CableTestReport &report);
    void setRunning(bool running);
};
