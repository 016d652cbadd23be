// A captioned group of mutually exclusive items in one column, known by the
// index of the selected item (-1: none, the state of a new group). The user
// can select an item but not clear the selection; the program can.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent);

    int itemIndex() const;
    // Selects the item at `index`; -1 (or any index without an item) clears.
    void setItemIndex(int index);

    int count() const;
    QRadioButton *item(int index) const;

private:
    QButtonGroup *buttons_;
};
