// The diagnostics command and its dialog against the fake library: the entry
// is enabled on Ethernet interface nodes only, the dialog shows the SQI and
// why the link is down, and a cable test shows progress, then each pair.
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "command_menu_entry.h"
#include "eth_diagnostics_form.h"
#include "labelled_edit.h"
#include "modal_run.h"
#include "window_fixture.h"

using fake_api::Call;
using fake_api::state;

namespace {

enum { T1 = 0, T1S = 1, Can = 2 };

class EthDiagnosticsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        state().devices = {fake_device("Bench", {"T1 0", "T1S 1", "CAN 2"})};
        const Ttw_interface_type types[] = {TW_INTERFACE_T1, TW_INTERFACE_T1S, TW_INTERFACE_CAN};
        for (int i = 0; i < 3; ++i)
            state().devices[0].interfaces[i].status.type_ = types[i];
        refresh();
        clearRecords();
    }
    void TearDown() override
    {
        set_modal_run_hook({});
        WindowTest::TearDown();
    }

    int runs = 0;
    void answerWith(std::function<void(TEthDiagnosticsFrm &)> answer)
    {
        set_modal_run_hook([this, answer](QDialog &dialog) {
            ++runs;
            auto *diagnostics = qobject_cast<TEthDiagnosticsFrm *>(&dialog);
            EXPECT_NE(diagnostics, nullptr);
            if (diagnostics) {
                dialog.show();
                answer(*diagnostics);
                dialog.hide();
            }
            return 2;
        });
    }

    void openFromPopup()
    {
        form->DiagnosticsUpdate();
        form->Diagnostics1->trigger();
        QCoreApplication::processEvents();
    }

    Ttw_eth_diagnostics &diagnosticsOf(int interface_) { return state().devices[0].interfaces[interface_].eth_diagnostics; }
    Ttw_cable_test_result &cableTestOf(int interface_) { return state().devices[0].interfaces[interface_].cable_test; }
};

TEST_F(EthDiagnosticsTest, EnabledOnEthernetNodesOnlyAndNamesThem)
{
    const struct {
        const char *name;
        int interface_;  // -1: the device node
        bool enabled;
        const char *caption;
    } cases[] = {
        {"device node", -1, false, "Diagnostics\u2026"},
        {"100BASE-T1", T1, true, "Diagnostics of T1 0\u2026"},
        {"10BASE-T1S", T1S, true, "Diagnostics of T1S 1\u2026"},
        {"CAN", Can, false, "Diagnostics\u2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(0, c.interface_);
        form->DiagnosticsUpdate();
        EXPECT_EQ(form->DiagnosticsAction->isEnabled(), c.enabled);
        EXPECT_EQ(form->Diagnostics1->text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(EthDiagnosticsTest, ShowsTheSqiOrWhyTheLinkIsDown)
{
    const struct {
        const char *name;
        Ttw_eth_diagnostics record;
        const char *sqi;
        const char *linkDown;
        const char *count;
    } cases[] = {
        {"up", {sizeof(Ttw_eth_diagnostics), 1, 6, 7, 0, 0, 0, 1, 2}, "6/7", "", "2"},
        {"down without a cable", {sizeof(Ttw_eth_diagnostics), 0, 0, 0, 1, 4, 0, 0, 0}, "", "no-cable", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        diagnosticsOf(T1) = c.record;
        select(0, T1);
        answerWith([&](TEthDiagnosticsFrm &dialog) {
            EXPECT_EQ(dialog.InterfaceNameText->text(), "T1 0");
            EXPECT_EQ(dialog.SqiText->text(), c.sqi);
            EXPECT_EQ(dialog.LinkDownText->text(), c.linkDown);
            EXPECT_EQ(dialog.LinkDownCountText->text(), c.count);
            EXPECT_TRUE(dialog.CableTestProgress->isHidden());
            for (QWidget *control : dialog.findChildren<QWidget *>())
                if (control->focusPolicy() != Qt::NoFocus)
                    EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        });
        openFromPopup();
    }
    EXPECT_EQ(runs, 2);
}

TEST_F(EthDiagnosticsTest, ACableTestShowsProgressThenEachPair)
{
    select(0, T1);
    state().status_hook = [this](const Call &call) {
        if (call.function == "tw_start_cable_test")
            cableTestOf(T1).state = TW_CABLE_TEST_RUNNING;
        return Ttw_status(TW_STATUS_SUCCESS);
    };
    answerWith([&](TEthDiagnosticsFrm &dialog) {
        dialog.PollTimer->setInterval(0);
        dialog.RunCableTestBtn->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.CableTestProgress->isVisible()) << "progress while it runs";
        EXPECT_FALSE(dialog.RunCableTestBtn->isEnabled());

        Ttw_cable_test_result &test = cableTestOf(T1);
        test.state = TW_CABLE_TEST_DONE;
        test.pair_count = 2;
        test.pairs[0] = {0, TW_CABLE_PAIR_OPEN, 1, 1234};
        test.pairs[1] = {1, TW_CABLE_PAIR_OK, 0, 0};
        const QDeadlineTimer deadline(10'000);
        while (dialog.CableTestProgress->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents();
        EXPECT_FALSE(dialog.CableTestProgress->isVisible());
        EXPECT_TRUE(dialog.RunCableTestBtn->isEnabled());
        EXPECT_EQ(dialog.CableTestText->toPlainText(), "A: open at 12.34 m\nB: ok");

        // A refused start says why and starts no polling.
        state().status_hook = {};
        state().forced_status["tw_start_cable_test"] = TW_STATUS_OPERATION_NOT_SUPPORTED_BY_INTERFACE;
        state().refusal_reason = "the PHY cannot test its cable";
        dialog.RunCableTestBtn->click();
        EXPECT_TRUE(dialog.StatusText->text().endsWith(": the PHY cannot test its cable"))
            << dialog.StatusText->text().toStdString();
        EXPECT_FALSE(dialog.PollTimer->isActive());
    });
    openFromPopup();
    EXPECT_EQ(runs, 1);
}

} // namespace
