/*
 * Builds radio buttons in a group box and gives each its position as its id in the button group,
 * so reading, selecting and looking up an item all work on that id.
 */
#include "radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    buttons_->setExclusive(true);
    auto *column = new QVBoxLayout(this);
    for (int index = 0; index < items.size(); ++index) {
        auto *button = new QRadioButton(items[index], this);
        buttons_->addButton(button, index);
        column->addWidget(button);
    }
}

int RadioGroup::itemIndex() const
{
    // checkedId() gives -1 when nothing is checked.
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    if (QAbstractButton *checked = buttons_->checkedButton()) {
        // Exclusivity must come back right after the uncheck, or later clicks could leave two
        // items selected.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

int RadioGroup::count() const
{
    return int(buttons_->buttons().size());
}

QRadioButton *RadioGroup::item(int index) const
{
    // Null for an index without an item.
    return qobject_cast<QRadioButton *>(buttons_->button(index));
}
