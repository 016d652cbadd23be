// The modal dialog that chooses how one Ethernet interface sets up its link:
// auto-negotiation limited to the allowed speeds and roles, or one fixed
// speed and role. It decodes the mode word into its controls when shown,
// keeps the two ways exclusive, refuses OK on an incomplete auto-negotiation
// choice and encodes the controls back into the word after every accepted
// close. It never calls the library.
//
// Use: create it owned by the main window, set deviceName, interfaceName and
// modes, run it modally; only after OK (1) read modes (never above 0x786).
#pragma once

#include <cstdint>

#include <QDialog>
#include <QString>

#include "tidewell/mode_word_codec.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QShowEvent;
class RadioGroup;

class TEthModeSetFrm : public QDialog {
    Q_OBJECT
public:
    explicit TEthModeSetFrm(QWidget *owner);

    QPushButton *OK;
    QPushButton *CancelBtn;
    QGroupBox *ANegSpeedGB;      // "Speed": the speeds auto-negotiation may use
    QCheckBox *ANeg100CB;
    QCheckBox *ANeg1000CB;
    QGroupBox *ANegModeGB;       // "Mode": the roles auto-negotiation may give
    QCheckBox *ANegLeaderCB;
    QCheckBox *ANegFollowerCB;
    RadioGroup *FixedModeRG;     // the one fixed speed and role, by item index
    QCheckBox *ANegCB;           // auto-negotiation (checked) or fixed mode
    QLabel *DeviceNameText;
    QLabel *InterfaceNameText;
    QLabel *Label1;
    QLabel *Label2;

    uint32_t modes = 0;     // in: the configured mode word; out: the chosen one
    QString deviceName;     // in: shown above the controls
    QString interfaceName;  // in: shown above the controls

    // Every way of closing ends here: OK (1) passes validation first and may
    // be refused; anything else is Cancel (2), which is never refused.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void ANegCBClick();
    void FormCloseQuery(bool &CanClose);
    void UpdateGroupboxes();

    EthModeChoice controlsChoice() const;
    void setControls(const EthModeChoice &choice);
    void placeNameTexts();

    bool shown_ = false;
};
