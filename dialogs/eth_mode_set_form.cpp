/*
 * Lets the user choose the Ethernet modes of an interface, either autonegotiated or as one fixed
 * combination. When the form is shown, the modes word is decoded into the controls; when it
 * closes, the controls are encoded back into the same word. The Autonegotiate box decides which
 * half of the controls is enabled, and the other half keeps its state. OK with Autonegotiate is
 * held back until a speed and a role are checked.
 */
#include "eth_mode_set_form.h"

#include <iterator>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include "radio_group.h"
#include "error_message.h"
#include "form_setup.h"
#include "modal_result.h"

namespace {
const char *const incomplete_choice_text =
    "When Autonegotiate is selected, at least one of 100/1000 and one of Leader/Follower must be checked.";

// Names come from devices: show them as they are, never as markup.
QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

TEthModeSetFrm::TEthModeSetFrm(QWidget *owner) : TModalForm(owner)
{
    setup_dialog_frame(*this, QStringLiteral("Ethernet modes"), QSize(824, 430));

    OK = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    ANegSpeedGB = new QGroupBox(QStringLiteral("Speed"), this);
    ANeg100CB = new QCheckBox(QStringLiteral("100M"), ANegSpeedGB);
    ANeg1000CB = new QCheckBox(QStringLiteral("1000M"), ANegSpeedGB);
    ANegModeGB = new QGroupBox(QStringLiteral("Mode"), this);
    ANegLeaderCB = new QCheckBox(QStringLiteral("Leader"), ANegModeGB);
    ANegFollowerCB = new QCheckBox(QStringLiteral("Follower"), ANegModeGB);
    // The item index is used directly as the index into the codec's table of fixed items, so a new
    // or moved item has to change in both places.
    FixedModeRG = new RadioGroup(QStringLiteral("Speed and mode"),
                                 {QStringLiteral("100M, Leader"), QStringLiteral("100M, Follower"),
                                  QStringLiteral("1000M, Leader"), QStringLiteral("1000M, Follower")},
                                 this);
    ANegCB = new QCheckBox(QStringLiteral("Autonegotiate"), this);
    DeviceNameText = plain_label(QString(), this);
    InterfaceNameText = plain_label(QString(), this);
    Label1 = new QLabel(QStringLiteral("Device:"), this);
    Label2 = new QLabel(QStringLiteral("Interface:"), this);

    place_control(Label1, 26, 20, 38, 15);
    place_control(Label2, 26, 45, 49, 15);
    placeNameTexts();
    place_control(ANegCB, 24, 72, 97, 17);
    place_control(ANegSpeedGB, 26, 104, 185, 105);
    place_control(ANeg100CB, 32, 32, 97, 17);
    place_control(ANeg1000CB, 32, 64, 97, 17);
    place_control(ANegModeGB, 24, 224, 185, 105);
    place_control(ANegLeaderCB, 32, 32, 97, 17);
    place_control(ANegFollowerCB, 32, 64, 97, 17);
    place_control(FixedModeRG, 256, 104, 273, 153);
    place_control(OK, 24, 376, 75, 25);
    place_control(CancelBtn, 120, 376, 75, 25);

    // Enter presses OK unless another button has the focus; Escape cancels
    // through reject().
    OK->setDefault(true);

    // The radio buttons enter the chain one by one, and ANegCB comes last although it stands above
    // the groups.
    QWidget *const tabOrder[] = {OK, CancelBtn, ANeg100CB, ANeg1000CB, ANegLeaderCB, ANegFollowerCB,
                                 FixedModeRG->item(0), FixedModeRG->item(1), FixedModeRG->item(2),
                                 FixedModeRG->item(3), ANegCB};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(OK, &QPushButton::clicked, this, [this] { done(ModalResultOK); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ModalResultCancel); });
    // Any change of the switch, by mouse, keyboard or decoding.
    connect(ANegCB, &QCheckBox::toggled, this, [this] { ANegCBClick(); });
}

void TEthModeSetFrm::FormShow()
{
    // The present state of the controls is the starting choice, so whatever the word does not
    // describe stays as it is. A word with 1000MBIT and LEADER but no ANEG selects item 2 and
    // leaves the four speed and mode boxes alone.
    setControls(decode_mode_word(modes, controlsChoice()));
    DeviceNameText->setText(deviceName);
    InterfaceNameText->setText(interfaceName);
    placeNameTexts();
    // Needed even though toggled is connected: setChecked() sends no signal when the state stays
    // the same, as on a new form that opens with a fixed mode.
    UpdateGroupboxes();
    // Enter at once confirms the modes as decoded.
    OK->setFocus();
}

void TEthModeSetFrm::FormClose()
{
    // The word is built from the controls alone, so bits that have no control do not carry over
    // from the word that came in. Autonegotiate with 100M and Leader gives ANEG, 100MBIT, LEADER
    // and full duplex.
    modes = encode_mode_word(controlsChoice());
}

void TEthModeSetFrm::ANegCBClick()
{
    UpdateGroupboxes();
}

void TEthModeSetFrm::FormCloseQuery(bool &CanClose)
{
    // Cancel and fixed mode always close, even with no fixed item selected.
    if (result() != ModalResultOK || !ANegCB->isChecked())
        return;
    // At least one speed and one role are needed: 100M with 1000M but neither Leader nor Follower
    // is refused. The controls keep their state, so the user can add what is lacking.
    if (!mode_choice_is_complete(controlsChoice())) {
        CanClose = false;
        show_error_message(this, QString::fromLatin1(incomplete_choice_text));
    }
}

void TEthModeSetFrm::UpdateGroupboxes()
{
    // Enabling never touches a check box's state or the radio selection, so
    // both survive any number of switches.
    const bool aneg = ANegCB->isChecked();
    ANegModeGB->setEnabled(aneg);
    ANegSpeedGB->setEnabled(aneg);
    // Only the direct children are visited, which are the check boxes created in this group by the
    // constructor.
    for (QCheckBox *box : ANegModeGB->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
        box->setEnabled(aneg);
    for (QCheckBox *box : ANegSpeedGB->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
        box->setEnabled(aneg);
    // Always the opposite of the two groups above, so just one way of choosing the modes is open
    // at a time.
    FixedModeRG->setEnabled(!aneg);
}

// Takes a snapshot of the controls, including the disabled half. The encoder then uses only the
// half that aneg selects.
EthModeChoice TEthModeSetFrm::controlsChoice() const
{
    EthModeChoice choice;
    choice.aneg = ANegCB->isChecked();
    choice.aneg100 = ANeg100CB->isChecked();
    choice.aneg1000 = ANeg1000CB->isChecked();
    choice.anegLeader = ANegLeaderCB->isChecked();
    choice.anegFollower = ANegFollowerCB->isChecked();
    choice.fixedItem = FixedModeRG->itemIndex();
    return choice;
}

void TEthModeSetFrm::setControls(const EthModeChoice &choice)
{
    // A change here runs UpdateGroupboxes() through the toggled signal before the other controls
    // are set. It changes only what is enabled, so the order of these lines does not affect the
    // final state.
    ANegCB->setChecked(choice.aneg);
    ANeg100CB->setChecked(choice.aneg100);
    ANeg1000CB->setChecked(choice.aneg1000);
    ANegLeaderCB->setChecked(choice.anegLeader);
    ANegFollowerCB->setChecked(choice.anegFollower);
    FixedModeRG->setItemIndex(choice.fixedItem);
}

// Called by the constructor for the empty labels and by FormShow() after the names have been set.
void TEthModeSetFrm::placeNameTexts()
{
    // Grown to the whole name once it is shown.
    place_control(DeviceNameText, 98, 20, 93, 19);
    place_control(InterfaceNameText, 98, 45, 61, 19);
}
