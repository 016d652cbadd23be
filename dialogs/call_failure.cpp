#include "call_failure.h"

#include "tidewell/code_texts.h"

QString call_failure(const char *what, const Outcome &outcome)
{
    const QString failure = QStringLiteral("%1 failed: %2 (%3)")
                                .arg(QLatin1String(what), tw_status_type_to_str(outcome.status))
                                .arg(outcome.status);
    return outcome.reason.empty() ? failure : failure + QStringLiteral(": ") + QString::fromStdString(outcome.reason);
}
