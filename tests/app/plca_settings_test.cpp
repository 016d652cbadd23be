// The PLCA settings command and its dialog against the fake library: the entry
// is enabled on 10BASE-T1S nodes only, the dialog shows what it read, OK writes
// the six values, and a refusal keeps it open with its reason.
#include <algorithm>
#include <cstdio>
#include <functional>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include "command_menu_entry.h"
#include "error_message.h"
#include "labelled_edit.h"
#include "modal_run.h"
#include "plca_settings_form.h"
#include "window_fixture.h"

using fake_api::Call;
using fake_api::state;

namespace {

enum { T1 = 0, T1S = 1, Can = 2 };

class PlcaSettingsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state().devices = {fake_device("Bench", {"T1 0", "T1S 1", "CAN 2"})};
        const Ttw_interface_type types[] = {TW_INTERFACE_T1, TW_INTERFACE_T1S, TW_INTERFACE_CAN};
        for (int i = 0; i < 3; ++i)
            state().devices[0].interfaces[i].status.type_ = types[i];
        Ttw_plca_settings &plca = state().devices[0].interfaces[T1S].plca;
        plca = Ttw_plca_settings{sizeof(Ttw_plca_settings), 1, 3, 8, 32, 1, 128, 1, 1, {}};
        std::snprintf(plca.segment_problems, sizeof plca.segment_problems, "%s",
                      "two nodes have node id 3\nno coordinator");
        refresh();
        clearRecords();
    }
    void TearDown() override
    {
        set_modal_run_hook({});
        WindowTest::TearDown();
    }

    int runs = 0;
    void answerWith(std::function<int(TPlcaSettingsFrm &)> answer)
    {
        set_modal_run_hook([this, answer](QDialog &dialog) {
            ++runs;
            auto *plca = qobject_cast<TPlcaSettingsFrm *>(&dialog);
            EXPECT_NE(plca, nullptr);
            if (!plca)
                return 2;
            dialog.show();
            const int result = answer(*plca);
            dialog.hide();
            return result;
        });
    }

    void openFromPopup()
    {
        form->PlcaSettingsUpdate();
        form->PlcaSettings1->trigger();
        QCoreApplication::processEvents();
    }

    std::vector<Call> callsOf(const char *function) const
    {
        std::vector<Call> found;
        std::copy_if(state().calls.begin(), state().calls.end(), std::back_inserter(found),
                     [&](const Call &c) { return c.function == function; });
        return found;
    }
};

TEST_F(PlcaSettingsTest, EnabledOn10BaseT1sNodesOnlyAndNamesThem)
{
    const struct {
        const char *name;
        int interface_;  // -1: the device node
        bool enabled;
        const char *caption;
    } cases[] = {
        {"device node", -1, false, "PLCA settings\u2026"},
        {"100BASE-T1", T1, false, "PLCA settings\u2026"},
        {"10BASE-T1S", T1S, true, "PLCA settings of T1S 1\u2026"},
        {"CAN", Can, false, "PLCA settings\u2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(0, c.interface_);
        form->PlcaSettingsUpdate();
        EXPECT_EQ(form->PlcaSettingsAction->isEnabled(), c.enabled);
        EXPECT_EQ(form->PlcaSettings1->text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(PlcaSettingsTest, ShowsWhatItReadAndOkWritesTheSixValues)
{
    select(0, T1S);
    answerWith([](TPlcaSettingsFrm &dialog) {
        EXPECT_EQ(dialog.InterfaceNameText->text(), "T1S 1");
        EXPECT_TRUE(dialog.EnabledCB->isChecked());
        const struct {
            LabelledEdit *edit;
            const char *text;
        } shown[] = {{dialog.NodeIdEdit, "3"},     {dialog.NodeCountEdit, "8"},   {dialog.ToTimerEdit, "32"},
                     {dialog.BurstCountEdit, "1"}, {dialog.BurstTimerEdit, "128"}, {dialog.PlcaStatusText, "up"}};
        for (const auto &s : shown)
            EXPECT_EQ(s.edit->text(), s.text) << s.edit->accessibleName().toStdString();
        EXPECT_TRUE(dialog.PlcaStatusText->isReadOnly());
        EXPECT_TRUE(dialog.SegmentText->isReadOnly());
        EXPECT_EQ(dialog.SegmentText->toPlainText(), "two nodes have node id 3\nno coordinator");
        for (QWidget *control : dialog.findChildren<QWidget *>())
            if (control->focusPolicy() != Qt::NoFocus)
                EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();

        dialog.EnabledCB->setChecked(false);
        dialog.NodeIdEdit->setText("0");
        dialog.BurstTimerEdit->setText(" 200 ");
        dialog.OK->click();
        return dialog.result();
    });
    openFromPopup();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(callsOf("tw_set_plca_settings"),
              (std::vector<Call>{{"tw_set_plca_settings", {0, T1S, 0, 0, 8, 32, 1, 200}, {}}}));
}

TEST_F(PlcaSettingsTest, ARefusalKeepsTheDialogOpenWithItsReason)
{
    select(0, T1S);
    state().forced_status["tw_set_plca_settings"] = TW_STATUS_INVALID_ARGUMENT;
    state().refusal_reason = "node count must be 1 to 255, not 0";
    bool stayedOpen = false;
    QString shown;
    answerWith([&](TPlcaSettingsFrm &dialog) {
        dialog.NodeCountEdit->setText("0");
        dialog.OK->click();
        stayedOpen = dialog.isVisible();
        shown = dialog.StatusText->text();
        // A malformed edit is never written.
        dialog.NodeCountEdit->setText("eight");
        const size_t writes = state().calls.size();
        set_error_message_hook([](QWidget *, const QString &) {});
        dialog.OK->click();
        EXPECT_EQ(state().calls.size(), writes);
        set_error_message_hook({});
        return 2;
    });
    openFromPopup();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(shown.contains("TW_STATUS_INVALID_ARGUMENT")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(": node count must be 1 to 255, not 0")) << shown.toStdString();
    EXPECT_EQ(state().devices[0].interfaces[T1S].plca.node_count, 8u);
}

} // namespace
