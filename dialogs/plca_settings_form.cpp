#include "plca_settings_form.h"

#include <iterator>
#include <optional>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "error_message.h"
#include "call_failure.h"
#include "form_setup.h"
#include "labelled_edit.h"
#include "modal_result.h"
#include "tidewell/code_texts.h"

namespace {

QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

LabelledEdit *value_edit(const QString &caption, const QString &accessibleName, QWidget *parent)
{
    auto *edit = new LabelledEdit(caption, parent);
    edit->setAccessibleName(accessibleName);
    return edit;
}

// A whole number as typed; the ranges are the service's rule, which refuses
// with its reason, so a value out of range is not judged here.
std::optional<uint32_t> whole_number(const LabelledEdit *edit)
{
    bool ok = false;
    const uint32_t value = edit->text().trimmed().toUInt(&ok, 10);
    return ok ? std::optional<uint32_t>(value) : std::nullopt;
}

} // namespace

TPlcaSettingsFrm::TPlcaSettingsFrm(QWidget *owner) : TModalForm(owner)
{
    setup_dialog_frame(*this, QStringLiteral("PLCA settings"), QSize(420, 420));

    auto *label1 = new QLabel(QStringLiteral("Device:"), this);
    auto *label2 = new QLabel(QStringLiteral("Interface:"), this);
    DeviceNameText = plain_label(QString(), this);
    DeviceNameText->setAccessibleName(QStringLiteral("Device name"));
    InterfaceNameText = plain_label(QString(), this);
    InterfaceNameText->setAccessibleName(QStringLiteral("Interface name"));

    EnabledCB = new QCheckBox(QStringLiteral("PLCA enabled"), this);
    EnabledCB->setAccessibleName(QStringLiteral("PLCA enabled"));
    NodeIdEdit = value_edit(QStringLiteral("Node id:"), QStringLiteral("Node id"), this);
    NodeCountEdit = value_edit(QStringLiteral("Node count:"), QStringLiteral("Node count"), this);
    ToTimerEdit = value_edit(QStringLiteral("TO timer:"), QStringLiteral("Transmit opportunity timer"), this);
    BurstCountEdit = value_edit(QStringLiteral("Burst count:"), QStringLiteral("Burst count"), this);
    BurstTimerEdit = value_edit(QStringLiteral("Burst timer:"), QStringLiteral("Burst timer"), this);
    PlcaStatusText = value_edit(QStringLiteral("PLCA status:"), QStringLiteral("PLCA status"), this);
    show_read_only(PlcaStatusText);
    auto *segmentLabel = new QLabel(QStringLiteral("Segment check:"), this);
    SegmentText = new QPlainTextEdit(this);
    SegmentText->setReadOnly(true);
    SegmentText->setAccessibleName(QStringLiteral("Segment check findings"));

    StatusText = plain_label(QString(), this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setAccessibleName(QStringLiteral("Status"));
    StatusText->setWordWrap(true);
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setAccessibleName(QStringLiteral("OK"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setAccessibleName(QStringLiteral("Cancel"));

    place_control(label1, 24, 20, 60, 15);
    place_control(label2, 24, 45, 60, 15);
    place_control(DeviceNameText, 110, 20, 290, 19);
    place_control(InterfaceNameText, 110, 45, 290, 19);
    place_control(EnabledCB, 24, 74, 200, 21);
    LabelledEdit *const rows[] = {NodeIdEdit, NodeCountEdit, ToTimerEdit, BurstCountEdit, BurstTimerEdit,
                                  PlcaStatusText};
    for (std::size_t row = 0; row < std::size(rows); ++row)
        place_control(rows[row], 140, 104 + 30 * int(row), 100, 23);
    place_control(segmentLabel, 24, 286, 120, 15);
    place_control(SegmentText, 24, 304, 372, 50);
    place_control(StatusText, 24, 358, 372, 28);
    place_control(OK, 24, 388, 75, 25);
    place_control(CancelBtn, 120, 388, 75, 25);

    OK->setDefault(true);
    QWidget *const tabOrder[] = {EnabledCB,      NodeIdEdit,     NodeCountEdit, ToTimerEdit, BurstCountEdit,
                                 BurstTimerEdit, PlcaStatusText, SegmentText,   OK,          CancelBtn};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(OK, &QPushButton::clicked, this, [this] { done(ModalResultOK); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ModalResultCancel); });
}

void TPlcaSettingsFrm::FormShow()
{
    DeviceNameText->setText(deviceName);
    InterfaceNameText->setText(interfaceName);
    const PlcaRead got = read ? read() : PlcaRead{};
    if (got.status != TW_STATUS_SUCCESS) {
        StatusText->setText(call_failure("Reading the PLCA settings", got.status));
    } else {
        const PlcaReading &r = got.reading;
        EnabledCB->setChecked(r.settings.enabled);
        NodeIdEdit->setText(QString::number(r.settings.node_id));
        NodeCountEdit->setText(QString::number(r.settings.node_count));
        ToTimerEdit->setText(QString::number(r.settings.to_timer));
        BurstCountEdit->setText(QString::number(r.settings.burst_count));
        BurstTimerEdit->setText(QString::number(r.settings.burst_timer));
        PlcaStatusText->setText(r.status_up ? QStringLiteral("up") : QStringLiteral("down"));
        QStringList findings;
        if (!r.segment_problems)
            findings << QStringLiteral("on no known segment");
        else if (r.segment_problems->empty())
            findings << QStringLiteral("no problems found");
        else
            for (const std::string &problem : *r.segment_problems)
                findings << QString::fromStdString(problem);
        SegmentText->setPlainText(findings.join(QLatin1Char('\n')));
    }
    EnabledCB->setFocus();
}

void TPlcaSettingsFrm::FormCloseQuery(bool &CanClose)
{
    if (result() != ModalResultOK)
        return;
    const struct {
        LabelledEdit *edit;
        uint32_t PlcaSettings::*value;
    } fields[] = {
        {NodeIdEdit, &PlcaSettings::node_id},         {NodeCountEdit, &PlcaSettings::node_count},
        {ToTimerEdit, &PlcaSettings::to_timer},       {BurstCountEdit, &PlcaSettings::burst_count},
        {BurstTimerEdit, &PlcaSettings::burst_timer},
    };
    PlcaSettings wanted;
    wanted.enabled = EnabledCB->isChecked();
    for (const auto &field : fields) {
        const std::optional<uint32_t> value = whole_number(field.edit);
        if (!value) {
            CanClose = false;
            show_error_message(this, QStringLiteral("%1 \"%2\" is not a whole number; write one from 0 to 255.")
                                         .arg(field.edit->EditLabel->text(), field.edit->text()));
            return;
        }
        wanted.*field.value = *value;
    }
    const Outcome outcome = write ? write(wanted) : Outcome{};
    if (outcome.failed()) {
        CanClose = false;
        StatusText->setText(call_failure("Writing the PLCA settings", outcome));
        return;
    }
    settings = wanted;
}
