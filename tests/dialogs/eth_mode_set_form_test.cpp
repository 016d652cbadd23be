/*
 * Drives the real Ethernet mode dialog through modal runs and checks the trip from a mode word to
 * the controls and back to a word. Tests set the public fields before runModal, since the form
 * fills its controls only after construction; the callback then clicks, presses keys and ends the
 * run, and the word is read once runModal has returned. The expected words add up from 0x2 for
 * 100, 0x4 for 1000, 0x80 for full duplex, 0x100 for Follower, 0x200 for Leader and 0x400 for
 * auto-negotiation.
 */
#include <cstdint>
#include <functional>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "eth_mode_set_form.h"
#include "radio_group.h"
#include "dialog_test.h"
#include "modal_result.h"

namespace {

// Compared whole with the recorded message, so a change of wording in the form has to be made here
// too.
const QString incomplete_choice =
    "When Autonegotiate is selected, at least one of 100/1000 and one of Leader/Follower must be checked.";

// Adds one comparable value for the state of the controls to the modal fixture, so a single
// EXPECT_EQ also catches a control that changed when it should not have.
class EthModesDialog : public DialogTest {
protected:
    // What the controls show, in codec terms.
    static EthModeChoice shown(const TEthModeSetFrm &d)
    {
        // The initialisers are positional and must keep the member order of EthModeChoice; two
        // swapped boxes would still compile.
        return {d.ANegCB->isChecked(),      d.ANeg100CB->isChecked(),      d.ANeg1000CB->isChecked(),
                d.ANegLeaderCB->isChecked(), d.ANegFollowerCB->isChecked(), d.FixedModeRG->itemIndex()};
    }

    // Auto-negotiation controls usable and the radio group not, or the reverse.
    static void expectEnabledFor(const TEthModeSetFrm &d, bool aneg)
    {
        // The casts give the braced list one element type; with pointers to different widget
        // classes the loop would not compile.
        for (QWidget *w : {static_cast<QWidget *>(d.ANegSpeedGB), static_cast<QWidget *>(d.ANegModeGB),
                           static_cast<QWidget *>(d.ANeg100CB), static_cast<QWidget *>(d.ANeg1000CB),
                           static_cast<QWidget *>(d.ANegLeaderCB), static_cast<QWidget *>(d.ANegFollowerCB)})
            EXPECT_EQ(w->isEnabled(), aneg) << w->metaObject()->className();
        EXPECT_EQ(d.FixedModeRG->isEnabled(), !aneg);
        // The item is asked as well as the group, because a click lands on the button itself.
        EXPECT_EQ(d.FixedModeRG->item(0)->isEnabled(), !aneg);
        // The switch stays usable in both modes, or there would be no way back from one of them.
        EXPECT_TRUE(d.ANegCB->isEnabled());
    }

    // For a fixed word the boxes stay unchecked whatever speed and role bits it carries: 0x206 has
    // both speed bits, yet opens as fixed(0).
    static constexpr EthModeChoice fixed(int item) { return {false, false, false, false, false, item}; }
    static constexpr EthModeChoice aneg(bool s100, bool s1000, bool leader, bool follower)
    {
        return {true, s100, s1000, leader, follower, FixedModeNone};
    }

    // GoogleTest builds a new fixture for each test, so this dialog starts fresh. Tests that loop
    // over cases make their own, so no state passes from one case to the next.
    TEthModeSetFrm dialog{nullptr};
};

// The dialog's wiring between word, controls and word again: each word opens
// in its mode with its controls set, and Enter on the focused OK returns the
// encoding. The codec's own table is tested beside the codec.
TEST_F(EthModesDialog, OpensOnTheDecodedControlsAndEnterReturnsTheEncodedWord)
{
    // The last four words come back changed. 0x2706 loses 0x2000 and gains full duplex, giving
    // 0x786. 0x206 has both speeds; 100 wins and 0x80 is added, giving 0x282. 0x1202 drops 0x1000
    // and ends at the same word. 0x0 selects nothing and returns 0x80.
    const struct {
        uint32_t word;
        EthModeChoice opens;
        uint32_t returns;
    } cases[] = {
        {0x184, fixed(3), 0x184},
        {0x284, fixed(2), 0x284},
        {0x582, aneg(true, false, false, true), 0x582},
        {0x2706, aneg(true, true, true, true), 0x786},
        {0x206, fixed(0), 0x282},
        {0x1202, fixed(0), 0x282},
        {0x0, fixed(FixedModeNone), 0x80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << c.word);
        TEthModeSetFrm each(nullptr);
        each.modes = c.word;
        each.deviceName = QStringLiteral("Pellion <b>4E</b>");
        each.interfaceName = QStringLiteral("ETH 1");
        const int result = runModal(each, [&] {
            EXPECT_EQ(shown(each), c.opens);
            expectEnabledFor(each, c.opens.aneg);
            EXPECT_EQ(each.DeviceNameText->text(), "Pellion <b>4E</b>");
            // The tags in the name must appear as typed; a QLabel left on its automatic format
            // would take them for rich text.
            EXPECT_EQ(each.DeviceNameText->textFormat(), Qt::PlainText);
            EXPECT_EQ(each.InterfaceNameText->text(), "ETH 1");
            EXPECT_EQ(each.focusWidget(), each.OK);
            pressKey(each, Qt::Key_Return);
        });
        EXPECT_EQ(result, ModalResultOK);
        EXPECT_EQ(each.modes, c.returns);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// 0x400 opens with all four boxes unchecked. Each incomplete choice gives the
// one message per press and leaves the dialog open as the user left it.
TEST_F(EthModesDialog, IncompleteAutoNegotiationIsRefusedWithOneMessageEachTime)
{
    // Auto-negotiation and full duplex make 0x480, and the boxes add the rest: Leader and 1000
    // give 0x684, 100 and Follower 0x582, 100 and Leader 0x682.
    const struct {
        const char *missing;
        std::function<void(TEthModeSetFrm &)> choose;  // before the refused OK
        std::function<void(TEthModeSetFrm &)> complete;
        uint32_t returns;
    } cases[] = {
        {"speed",
         [](TEthModeSetFrm &d) { clickButton(d.ANegLeaderCB); },
         [](TEthModeSetFrm &d) { clickButton(d.ANeg1000CB); }, 0x684},
        {"role",
         [](TEthModeSetFrm &d) { clickButton(d.ANeg100CB); },
         [](TEthModeSetFrm &d) { clickButton(d.ANegFollowerCB); }, 0x582},
        {"speed and role", [](TEthModeSetFrm &) {},
         [](TEthModeSetFrm &d) {
             clickButton(d.ANeg100CB);
             clickButton(d.ANegLeaderCB);
         },
         0x682},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        // The list belongs to the fixture and lasts across the cases, while the counts below are
        // per case.
        messages.clear();
        TEthModeSetFrm each(nullptr);
        each.modes = 0x400;
        const int result = runModal(each, [&] {
            EXPECT_EQ(shown(each), aneg(false, false, false, false));
            c.choose(each);
            const EthModeChoice chosen = shown(each);
            // Set by code, because a click on the disabled group would do nothing. Item 1 must
            // survive the refusals yet leave no trace in the returned word.
            each.FixedModeRG->setItemIndex(1);  // ignored: not the chosen mode

            clickButton(each.OK);
            EXPECT_EQ(messages, QStringList{incomplete_choice});
            EXPECT_TRUE(each.isVisible());
            EXPECT_EQ(each.result(), ModalResultNone);
            // A refused OK stores nothing: encoding even the empty choice would have added 0x80.
            EXPECT_EQ(each.modes, 0x400u);
            EthModeChoice expected = chosen;
            expected.fixedItem = 1;
            EXPECT_EQ(shown(each), expected);
            expectEnabledFor(each, true);

            pressKey(each, Qt::Key_Return);  // a new request, refused again
            EXPECT_EQ(messages.size(), 2);
            EXPECT_TRUE(each.isVisible());

            c.complete(each);
            clickButton(each.OK);
        });
        EXPECT_EQ(result, ModalResultOK);
        EXPECT_EQ(each.modes, c.returns);
        // Still two: the completed choice was accepted without a third message.
        EXPECT_EQ(messages.size(), 2);
    }
}

// Fixed item 2 does not carry over as a speed and a role: the boxes start empty, so the first OK
// is refused. 1000 and Follower then give 0x400 + 0x100 + 0x80 + 0x4 = 0x584, with the item's
// Leader bit left out.
TEST_F(EthModesDialog, AFixedWordSwitchedToAutoNegotiationNeedsASpeedAndARole)
{
    dialog.modes = 0x284;
    const int result = runModal(dialog, [this] {
        clickButton(dialog.ANegCB);
        EXPECT_EQ(shown(dialog), (EthModeChoice{true, false, false, false, false, 2}));
        expectEnabledFor(dialog, true);
        clickButton(dialog.OK);
        EXPECT_EQ(messages.size(), 1);
        clickButton(dialog.ANeg1000CB);
        clickButton(dialog.ANegFollowerCB);
        // Enter on a check box presses the default button.
        EXPECT_EQ(dialog.focusWidget(), dialog.ANegFollowerCB);
        pressKey(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(result, ModalResultOK);
    EXPECT_EQ(dialog.modes, 0x584u);
    EXPECT_EQ(messages.size(), 1);
}

// Cancel is never refused; the controls are still encoded (the caller does
// not read the word after Cancel).
TEST_F(EthModesDialog, EveryWayButOkCancelsWithoutAMessage)
{
    const struct {
        const char *way;
        std::function<void(TEthModeSetFrm &)> close;
    } ways[] = {
        {"Cancel button", [](TEthModeSetFrm &d) { clickButton(d.CancelBtn); }},
        {"Escape", [](TEthModeSetFrm &d) { pressKey(d, Qt::Key_Escape); }},
        {"Enter on the focused Cancel button",
         [](TEthModeSetFrm &d) {
             // With the focus here, Enter must press Cancel and not OK, the default button.
             d.CancelBtn->setFocus();
             pressKey(d, Qt::Key_Return);
         }},
        {"window close", [](TEthModeSetFrm &d) { d.close(); }},
        {"reject()", [](TEthModeSetFrm &d) { d.reject(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        TEthModeSetFrm each(nullptr);
        each.modes = 0x400;
        const int result = runModal(each, [&] {
            // Leaves the choice without a role, so OK would be refused at this point.
            clickButton(each.ANeg100CB);
            way.close(each);
        });
        EXPECT_EQ(result, ModalResultCancel);
        // 0x400 + 0x80 + 0x2: the incomplete choice, encoded as it stands.
        EXPECT_EQ(each.modes, 0x482u);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// Each mode's controls keep their state while disabled. Ending in auto-negotiation returns 0x582
// although item 2 is selected; ending in fixed mode returns 0x284 from item 2 although 100 and
// Follower are still checked.
TEST_F(EthModesDialog, SwitchingModesKeepsTheBoxesAndTheRadioSelection)
{
    for (const bool endInAneg : {true, false}) {
        SCOPED_TRACE(endInAneg ? "ends in auto-negotiation" : "ends in fixed mode");
        TEthModeSetFrm each(nullptr);
        each.modes = 0x582;
        const int result = runModal(each, [&] {
            clickButton(each.FixedModeRG->item(2));  // disabled: no effect
            EXPECT_EQ(each.FixedModeRG->itemIndex(), FixedModeNone);

            clickButton(each.ANegCB);
            expectEnabledFor(each, false);
            clickButton(each.ANeg1000CB);  // disabled: no effect
            clickButton(each.FixedModeRG->item(2));
            EXPECT_EQ(shown(each), (EthModeChoice{false, true, false, false, true, 2}));

            // Repeated so that a loss showing only after a later switch is caught too. Each round
            // ends in fixed mode.
            for (int i = 0; i < 3; ++i) {
                clickButton(each.ANegCB);
                expectEnabledFor(each, true);
                EXPECT_EQ(shown(each), (EthModeChoice{true, true, false, false, true, 2}));
                clickButton(each.ANegCB);
                expectEnabledFor(each, false);
                EXPECT_EQ(shown(each), (EthModeChoice{false, true, false, false, true, 2}));
            }
            // One more click turns the fixed mode left by the loop into auto-negotiation.
            if (endInAneg)
                clickButton(each.ANegCB);
            clickButton(each.OK);
        });
        EXPECT_EQ(result, ModalResultOK);
        // Only the chosen mode's controls count.
        EXPECT_EQ(each.modes, endInAneg ? 0x582u : 0x284u);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// An auto-negotiation word opens with no radio item selected; fixed mode is
// never validated, so OK gives full duplex alone.
TEST_F(EthModesDialog, FixedModeWithoutASelectedItemClosesWithoutAMessage)
{
    dialog.modes = 0x786;
    const int result = runModal(dialog, [this] {
        clickButton(dialog.ANegCB);
        EXPECT_EQ(dialog.FixedModeRG->itemIndex(), FixedModeNone);
        clickButton(dialog.OK);
    });
    EXPECT_EQ(result, ModalResultOK);
    EXPECT_EQ(dialog.modes, 0x80u);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(EthModesDialog, TabOrderRunsFromOkThroughTheColumnToTheSwitch)
{
    dialog.modes = 0x786;
    runModal(dialog, [this] {
        // 0x786 enables the boxes and disables the radio group, so Tab passes over the group. OK
        // stands at both ends of the list to prove that the order closes into a ring.
        QWidget *const order[] = {dialog.OK,           dialog.CancelBtn,    dialog.ANeg100CB,
                                  dialog.ANeg1000CB,   dialog.ANegLeaderCB, dialog.ANegFollowerCB,
                                  dialog.ANegCB,       dialog.OK};
        for (QWidget *expected : order) {
            EXPECT_EQ(dialog.focusWidget(), expected) << expected->metaObject()->className();
            pressKey(dialog, Qt::Key_Tab);
        }
        clickButton(dialog.CancelBtn);
    });
}

TEST_F(EthModesDialog, FixedFrameWithoutTitleBarButtons)
{
    EXPECT_EQ(dialog.windowTitle(), "Ethernet modes");
    runModal(dialog, [this] {
        EXPECT_EQ(dialog.size(), QSize(824, 430));
        // Equal limits are what keep the user from resizing the dialog.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                             Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(dialog.OK->isDefault());
        clickButton(dialog.CancelBtn);
    });
}

} // namespace
