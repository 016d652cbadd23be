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

#include <QString>

#include "tidewell/mode_word_choices.h"
#include "modal_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class RadioGroup;

class TEthModeSetFrm : public TModalForm {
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

private:
    void FormShow() override;
    void FormClose() override;
    void ANegCBClick();
    // OK passes validation first and may be refused; Cancel never is.
    void FormCloseQuery(bool &CanClose) override;
    void UpdateGroupboxes();

    EthModeChoice controlsChoice() const;
    void setControls(const EthModeChoice &choice);
    void placeNameTexts();
};
