/*
 * Keeps the count in a dynamic property on the widget, so it outlives each bracket.
 */
#include "update_bracket.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char CountProperty[] = "updateBracketsOpened";
}

UpdateBracket::UpdateBracket(QWidget *widget) : widget_(widget)
{
    widget_->setProperty(CountProperty, openedOn(widget_) + 1);
    widget_->setUpdatesEnabled(false);
}

UpdateBracket::~UpdateBracket()
{
    widget_->setUpdatesEnabled(true);
}

int UpdateBracket::openedOn(const QWidget *widget)
{
    // A property not yet set reads as 0.
    return widget->property(CountProperty).toInt();
}
