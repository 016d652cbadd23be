#include "labelled_edit.h"

#include <QFocusEvent>
#include <QLabel>

LabelledEdit::LabelledEdit(const QString &labelText, QWidget *parent)
    : QLineEdit(parent), EditLabel(new QLabel(labelText, parent))
{
    EditLabel->setBuddy(this);
    // Assistive technology names the edit by its label, without the colon.
    setAccessibleName(labelText.endsWith(QLatin1Char(':')) ? labelText.chopped(1) : labelText);
    placeLabel();
}

void LabelledEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A click places the cursor where it lands; a popup (the edit's own context
    // menu) hands the focus back to an edit the user is still working in.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void LabelledEdit::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void LabelledEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void LabelledEdit::placeLabel()
{
    // Right edge LabelSpacing before the edit, centred on the edit's height.
    const QSize size = EditLabel->sizeHint();
    EditLabel->setGeometry(x() - LabelSpacing - size.width(), y() + (height() - size.height()) / 2,
                           size.width(), size.height());
}
