#include "eth_diagnostics_form.h"

#include <iterator>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "call_failure.h"
#include "form_setup.h"
#include "labelled_edit.h"
#include "modal_result.h"
#include "tidewell/code_texts.h"

namespace {

constexpr int PollIntervalMs = 500;

QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

LabelledEdit *value_field(const QString &caption, const QString &accessibleName, QWidget *parent)
{
    auto *field = new LabelledEdit(caption, parent);
    field->setAccessibleName(accessibleName);
    show_read_only(field);
    return field;
}

QString text_of(const std::string &text)
{
    return QString::fromStdString(text);
}

// "no-cable" or "autoneg (no-partner-detected)".
QString link_down_text(const LinkDownReason &reason)
{
    QString text = text_of(link_down_reason_word(reason.state));
    if (const std::optional<std::string> detail = link_down_detail_word(reason))
        text += QStringLiteral(" (%1)").arg(text_of(*detail));
    return text;
}

// "A: open at 12.34 m", "B: ok".
QString pair_text(const CablePairResult &pair)
{
    QString text = QStringLiteral("%1: %2").arg(text_of(cable_pair_name(pair.pair)),
                                                text_of(std::string(cable_test_result_word(pair.result))));
    if (pair.fault_length_cm)
        text += QStringLiteral(" at %1").arg(text_of(fault_length_text(*pair.fault_length_cm)));
    return text;
}

} // namespace

TEthDiagnosticsFrm::TEthDiagnosticsFrm(QWidget *owner) : TModalForm(owner)
{
    setup_dialog_frame(*this, QStringLiteral("Diagnostics"), QSize(420, 380));

    auto *label1 = new QLabel(QStringLiteral("Device:"), this);
    auto *label2 = new QLabel(QStringLiteral("Interface:"), this);
    DeviceNameText = plain_label(QString(), this);
    DeviceNameText->setAccessibleName(QStringLiteral("Device name"));
    InterfaceNameText = plain_label(QString(), this);
    InterfaceNameText->setAccessibleName(QStringLiteral("Interface name"));
    SqiText = value_field(QStringLiteral("Signal quality (SQI):"), QStringLiteral("Signal quality"), this);
    SqiText->setPlaceholderText(QStringLiteral("none"));
    LinkDownText = value_field(QStringLiteral("Link down because:"), QStringLiteral("Link down reason"), this);
    LinkDownCountText = value_field(QStringLiteral("Link losses:"), QStringLiteral("Link losses"), this);
    RunCableTestBtn = new QPushButton(QStringLiteral("Run cable test"), this);
    RunCableTestBtn->setAccessibleName(QStringLiteral("Run cable test"));
    CableTestProgress = new QProgressBar(this);
    CableTestProgress->setAccessibleName(QStringLiteral("Cable test progress"));
    CableTestProgress->setRange(0, 0);  // busy: the PHY gives no percentage
    CableTestProgress->setFormat(QStringLiteral("Testing; the link is down meanwhile"));
    CableTestProgress->setTextVisible(true);
    CableTestProgress->hide();
    CableTestText = new QPlainTextEdit(this);
    CableTestText->setReadOnly(true);
    CableTestText->setAccessibleName(QStringLiteral("Cable test result"));
    StatusText = plain_label(QString(), this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setAccessibleName(QStringLiteral("Status"));
    StatusText->setWordWrap(true);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setAccessibleName(QStringLiteral("Close"));
    PollTimer = new QTimer(this);
    PollTimer->setInterval(PollIntervalMs);

    place_control(label1, 24, 20, 60, 15);
    place_control(label2, 24, 45, 60, 15);
    place_control(DeviceNameText, 110, 20, 290, 19);
    place_control(InterfaceNameText, 110, 45, 290, 19);
    LabelledEdit *const rows[] = {SqiText, LinkDownText, LinkDownCountText};
    for (std::size_t row = 0; row < std::size(rows); ++row)
        place_control(rows[row], 170, 74 + 30 * int(row), 226, 23);
    place_control(RunCableTestBtn, 24, 170, 120, 25);
    place_control(CableTestProgress, 156, 170, 240, 25);
    place_control(CableTestText, 24, 204, 372, 90);
    place_control(StatusText, 24, 300, 372, 34);
    place_control(CloseBtn, 24, 344, 75, 25);

    CloseBtn->setDefault(true);
    QWidget *const tabOrder[] = {SqiText, LinkDownText, LinkDownCountText, RunCableTestBtn, CableTestText, CloseBtn};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(RunCableTestBtn, &QPushButton::clicked, this, [this] { RunCableTestBtnClick(); });
    connect(PollTimer, &QTimer::timeout, this, [this] { poll(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { done(ModalResultCancel); });
}

void TEthDiagnosticsFrm::FormShow()
{
    DeviceNameText->setText(deviceName);
    InterfaceNameText->setText(interfaceName);
    readDiagnostics();
    // A test started earlier (here or by pellionctl) may still run, or have a result.
    poll();
    RunCableTestBtn->setFocus();
}

void TEthDiagnosticsFrm::readDiagnostics()
{
    const EthDiagnosticsRead got = read ? read() : EthDiagnosticsRead{};
    if (got.status != TW_STATUS_SUCCESS) {
        for (LabelledEdit *field : {SqiText, LinkDownText, LinkDownCountText})
            field->clear();
        StatusText->setText(call_failure("Reading the diagnostics", got.status));
        return;
    }
    const EthDiagnostics &d = got.diagnostics;
    SqiText->setText(d.sqi ? text_of(signal_quality_text(*d.sqi)) : QString());
    LinkDownText->setText(d.link_down ? link_down_text(*d.link_down) : QString());
    LinkDownCountText->setText(d.link_down_count ? QString::number(*d.link_down_count) : QString());
}

void TEthDiagnosticsFrm::RunCableTestBtnClick()
{
    const Outcome started = startCableTest ? startCableTest() : Outcome{};
    if (started.failed()) {
        StatusText->setText(call_failure("Starting the cable test", started));
        return;
    }
    StatusText->clear();
    CableTestText->clear();
    setRunning(true);
}

void TEthDiagnosticsFrm::poll()
{
    const CableTestRead got = readCableTest ? readCableTest() : CableTestRead{};
    if (got.status != TW_STATUS_SUCCESS) {
        // The test's state is unknown: stop polling rather than show progress forever.
        setRunning(false);
        StatusText->setText(call_failure("Reading the cable test", got.status));
        return;
    }
    switch (got.report.state) {
    case CableTestState::running:
        setRunning(true);
        break;
    case CableTestState::done:
        setRunning(false);
        showReport(got.report);
        readDiagnostics();  // the link is back, or says why not
        break;
    case CableTestState::none:
        setRunning(false);
        break;
    }
}

void TEthDiagnosticsFrm::showReport(const CableTestReport &report)
{
    QStringList lines;
    for (const CablePairResult &pair : report.pairs)
        lines << pair_text(pair);
    CableTestText->setPlainText(lines.isEmpty() ? QStringLiteral("no pairs reported") : lines.join(QLatin1Char('\n')));
}

void TEthDiagnosticsFrm::setRunning(bool running)
{
    CableTestProgress->setVisible(running);
    RunCableTestBtn->setEnabled(!running);
    if (running && !PollTimer->isActive())
        PollTimer->start();
    else if (!running)
        PollTimer->stop();
}
