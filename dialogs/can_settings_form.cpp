#include "can_settings_form.h"

#include <iterator>
#include <optional>
#include <string>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "error_message.h"
#include "call_failure.h"
#include "form_setup.h"
#include "labelled_edit.h"
#include "modal_result.h"
#include "tidewell/can_texts.h"
#include "tidewell/code_texts.h"
#include "tidewell/detail_model.h"
#include "tidewell/interface_types.h"

namespace {

// Names come from devices: show them as they are, never as markup.
QLabel *plain_label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The caption "Bit rate:" and others like it occur in both groups, so the accessible name is what
// tells the value in force from the edit for the new one.
LabelledEdit *value_field(const QString &caption, const QString &accessibleName, QWidget *group)
{
    auto *field = new LabelledEdit(caption, group);
    field->setAccessibleName(accessibleName);
    show_read_only(field);
    return field;
}

QString text_of(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string edit_text(const LabelledEdit *edit)
{
    return edit->text().toStdString();
}

// "Writing the settings failed: TW_STATUS_... (13): why", the reason when there is one.
} // namespace

TCanSettingsFrm::TCanSettingsFrm(QWidget *owner) : TModalForm(owner)
{
    setup_dialog_frame(*this, QStringLiteral("CAN settings"), QSize(600, 444));

    Label1 = new QLabel(QStringLiteral("Device:"), this);
    Label2 = new QLabel(QStringLiteral("Interface:"), this);
    DeviceNameText = plain_label(QString(), this);
    InterfaceNameText = plain_label(QString(), this);

    InForceGB = new QGroupBox(QStringLiteral("In force"), this);
    BitrateText = value_field(QStringLiteral("Bit rate:"), QStringLiteral("Bit rate in force"), InForceGB);
    SamplePointText = value_field(QStringLiteral("Sample point:"),
                                  QStringLiteral("Sample point in force"), InForceGB);
    DataBitrateText = value_field(QStringLiteral("Data bit rate:"),
                                  QStringLiteral("Data bit rate in force"), InForceGB);
    DataSamplePointText = value_field(QStringLiteral("Data sample point:"),
                                      QStringLiteral("Data sample point in force"), InForceGB);
    RestartText = value_field(QStringLiteral("Restart after bus-off:"),
                              QStringLiteral("Restart after bus-off in force"), InForceGB);
    BusStateText = value_field(QStringLiteral("Bus state:"), QStringLiteral("Bus state"), InForceGB);
    ErrorCountersText = value_field(QStringLiteral("Error counters:"),
                                    QStringLiteral("Error counters"), InForceGB);
    RefreshBtn = new QPushButton(QStringLiteral("Refresh"), InForceGB);

    NewSettingsGB = new QGroupBox(QStringLiteral("New settings"), this);
    BitrateEdit = new LabelledEdit(QStringLiteral("Bit rate:"), NewSettingsGB);
    BitrateEdit->setAccessibleName(QStringLiteral("New bit rate"));
    SamplePointEdit = new LabelledEdit(QStringLiteral("Sample point:"), NewSettingsGB);
    SamplePointEdit->setAccessibleName(QStringLiteral("New sample point"));
    SamplePointEdit->setPlaceholderText(QStringLiteral("default"));
    DataBitrateEdit = new LabelledEdit(QStringLiteral("Data bit rate:"), NewSettingsGB);
    DataBitrateEdit->setAccessibleName(QStringLiteral("New data bit rate"));
    DataBitrateEdit->setPlaceholderText(QStringLiteral("none"));
    DataSamplePointEdit = new LabelledEdit(QStringLiteral("Data sample point:"), NewSettingsGB);
    DataSamplePointEdit->setAccessibleName(QStringLiteral("New data sample point"));
    DataSamplePointEdit->setPlaceholderText(QStringLiteral("default"));
    RestartEdit = new LabelledEdit(QStringLiteral("Restart after bus-off:"), NewSettingsGB);
    RestartEdit->setAccessibleName(QStringLiteral("New restart after bus-off"));
    RestartEdit->setPlaceholderText(QStringLiteral("never"));
    OffBusNote = plain_label(QStringLiteral("OK takes the port off the bus for a moment to write these: programs "
                                            "using it see \"Network is down\" meanwhile."),
                             NewSettingsGB);
    OffBusNote->setObjectName(QStringLiteral("OffBusNote"));
    OffBusNote->setWordWrap(true);
    OffBusNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    StatusText = plain_label(QString(), this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setAccessibleName(QStringLiteral("Status"));
    OK = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

    place_control(Label1, 26, 20, 38, 15);
    place_control(Label2, 26, 45, 49, 15);
    place_control(DeviceNameText, 98, 20, 93, 19);
    place_control(InterfaceNameText, 98, 45, 61, 19);
    place_control(InForceGB, 24, 72, 272, 292);
    LabelledEdit *const inForce[] = {BitrateText,  SamplePointText, DataBitrateText, DataSamplePointText,
                                     RestartText, BusStateText,    ErrorCountersText};
    for (std::size_t row = 0; row < std::size(inForce); ++row)
        place_control(inForce[row], 140, 24 + 32 * int(row), 116, 23);
    place_control(RefreshBtn, 181, 256, 75, 25);
    place_control(NewSettingsGB, 312, 72, 264, 292);
    LabelledEdit *const edits[] = {BitrateEdit, SamplePointEdit, DataBitrateEdit, DataSamplePointEdit,
                                   RestartEdit};
    for (std::size_t row = 0; row < std::size(edits); ++row)
        place_control(edits[row], 148, 24 + 32 * int(row), 100, 23);
    OffBusNote->setGeometry(16, 196, 232, 80);  // wrapped to this width, not to its one-line size
    place_control(StatusText, 24, 376, 552, 17);
    place_control(OK, 24, 404, 75, 25);
    place_control(CancelBtn, 120, 404, 75, 25);

    // Enter presses OK unless another button has the focus; Escape cancels
    // through reject().
    OK->setDefault(true);

    // As the dialog reads: what is in force, Refresh, the new settings, the buttons.
    QWidget *const tabOrder[] = {BitrateText,  SamplePointText, DataBitrateText,    DataSamplePointText,
                                 RestartText,  BusStateText,    ErrorCountersText,  RefreshBtn,
                                 BitrateEdit,  SamplePointEdit, DataBitrateEdit,    DataSamplePointEdit,
                                 RestartEdit,  OK,              CancelBtn};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(RefreshBtn, &QPushButton::clicked, this, [this] { RefreshBtnClick(); });
    connect(OK, &QPushButton::clicked, this, [this] { done(ModalResultOK); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ModalResultCancel); });
}

void TCanSettingsFrm::FormShow()
{
    DeviceNameText->setText(deviceName);
    InterfaceNameText->setText(interfaceName);
    // The constructor placed these labels while they were empty; they are placed again now that
    // they hold the names.
    place_control(DeviceNameText, 98, 20, 93, 19);
    place_control(InterfaceNameText, 98, 45, 61, 19);
    // Without a data phase these two edits cannot be used. The caption is a widget of its own and
    // is switched along with its edit.
    for (LabelledEdit *dataEdit : {DataBitrateEdit, DataSamplePointEdit}) {
        dataEdit->setEnabled(hasDataPhase());
        dataEdit->EditLabel->setEnabled(hasDataPhase());
    }
    // If the settings could not be read, the edits stay as they are and StatusText gives the
    // reason. A failed bus state read alone does not prevent the filling.
    if (const std::optional<CanSettings> inForce = readInForce())
        fillEdits(*inForce);
    BitrateEdit->setFocus();
}

void TCanSettingsFrm::RefreshBtnClick()
{
    // The edits keep what the user has typed.
    readInForce();
}

std::optional<CanSettings> TCanSettingsFrm::readInForce()
{
    const CanReading reading = read ? read() : CanReading{};
    QStringList failures;
    if (reading.settingsStatus == TW_STATUS_SUCCESS) {
        // In the detail model's words, as pellionctl show has them.
        const CanSettings &s = reading.settings;
        BitrateText->setText(text_of(bitrate_text(s.bitrate)));
        SamplePointText->setText(text_of(sample_point_text(s.sample_point)));
        DataBitrateText->setText(can_data_bitrate_text(s));
        DataSamplePointText->setText(can_data_sample_point_text(s));
        RestartText->setText(can_restart_text(s.restart_ms));
    } else {
        for (LabelledEdit *field : {BitrateText, SamplePointText, DataBitrateText, DataSamplePointText, RestartText})
            field->clear();
        failures << call_failure("Reading the settings", reading.settingsStatus);
    }
    if (reading.busStatus == TW_STATUS_SUCCESS) {
        BusStateText->setText(text_of(std::string(can_state_name(reading.bus.state))));
        ErrorCountersText->setText(can_error_counters_text(reading.bus));
    } else {
        BusStateText->clear();
        ErrorCountersText->clear();
        failures << call_failure("Reading the bus state", reading.busStatus);
    }
    StatusText->setText(failures.join(QStringLiteral("; ")));
    if (reading.settingsStatus != TW_STATUS_SUCCESS)
        return std::nullopt;
    return reading.settings;
}

// The reverse of the parsing in FormCloseQuery(): an optional value of 0 becomes an empty edit,
// and an empty edit is read back as 0.
void TCanSettingsFrm::fillEdits(const CanSettings &from)
{
    BitrateEdit->setText(text_of(bitrate_text(from.bitrate)));
    SamplePointEdit->setText(from.sample_point ? text_of(sample_point_text(from.sample_point)) : QString());
    // Both conditions count: an interface type without a data phase gets empty data edits even if
    // the reading holds a data bit rate.
    const bool data = hasDataPhase() && from.data_bitrate != 0;
    DataBitrateEdit->setText(data ? text_of(bitrate_text(from.data_bitrate)) : QString());
    DataSamplePointEdit->setText(data && from.data_sample_point
                                     ? text_of(sample_point_text(from.data_sample_point))
                                     : QString());
    RestartEdit->setText(from.restart_ms ? QString::number(from.restart_ms) : QString());
}

bool TCanSettingsFrm::hasDataPhase() const
{
    return has_data_phase(interfaceType);
}

void TCanSettingsFrm::FormCloseQuery(bool &CanClose)
{
    if (result() != ModalResultOK)
        return;

    // An empty edit asks for the default (sample points), no data phase or
    // no automatic restart; only the bit rate must be given.
    const auto optionalEdit = [](const LabelledEdit *edit, auto parse) {
        using Value = typename decltype(parse(std::string_view()))::value_type;
        return edit->text().trimmed().isEmpty() ? std::optional<Value>(0) : parse(edit_text(edit));
    };
    const std::optional<uint32_t> bitrate = parse_bitrate(edit_text(BitrateEdit));
    const std::optional<uint16_t> samplePoint = optionalEdit(SamplePointEdit, parse_sample_point);
    const std::optional<uint32_t> dataBitrate = optionalEdit(DataBitrateEdit, parse_bitrate);
    const std::optional<uint16_t> dataSamplePoint = optionalEdit(DataSamplePointEdit, parse_sample_point);
    const std::optional<uint32_t> restart = optionalEdit(RestartEdit, parse_milliseconds);

    const QString rateForm = QStringLiteral("write it in bit/s, or with k or M (500000, 500k, 2M)");
    const QString pointForm = QStringLiteral(
        "write a percentage (87.5), or leave it empty for the controller's default");
    QString problem;
    if (!bitrate)
        problem = QStringLiteral("Bit rate: \"%1\" is not a bit rate; %2.").arg(BitrateEdit->text(), rateForm);
    else if (!samplePoint)
        problem = QStringLiteral("Sample point: \"%1\" is not a sample point; %2.")
                      .arg(SamplePointEdit->text(), pointForm);
    else if (!dataBitrate)
        problem = QStringLiteral("Data bit rate: \"%1\" is not a bit rate; %2, or leave it empty for none.")
                      .arg(DataBitrateEdit->text(), rateForm);
    else if (!dataSamplePoint)
        problem = QStringLiteral("Data sample point: \"%1\" is not a sample point; %2.")
                      .arg(DataSamplePointEdit->text(), pointForm);
    else if (!restart)
        problem = QStringLiteral("Restart after bus-off: \"%1\" is not a number of milliseconds; "
                                 "leave it empty for no automatic restart.")
                      .arg(RestartEdit->text());
    if (!problem.isEmpty()) {
        CanClose = false;
        show_error_message(this, problem);
        return;
    }

    CanSettings wanted{*bitrate, *samplePoint, 0, 0, *restart};
    if (hasDataPhase()) {
        wanted.data_bitrate = *dataBitrate;
        wanted.data_sample_point = *dataSamplePoint;
    }
    const Outcome outcome = write ? write(wanted) : Outcome{};
    if (outcome.failed()) {
        CanClose = false;
        StatusText->setText(call_failure("Writing the settings", outcome));
        return;
    }
    settings = wanted;
}
