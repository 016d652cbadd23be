// A one-line edit with its caption label to the left, a fixed gap before it.
// Like the edit fields of a dialog it selects its whole text when it gains the
// focus in any way other than a mouse click, so typing replaces the text.
#pragma once

#include <QLineEdit>

class QLabel;

class LabelledEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int LabelSpacing = 10;  // pixels between label and edit

    LabelledEdit(const QString &labelText, QWidget *parent);

    QLabel *EditLabel;  // sibling of the edit, kept beside it

protected:
    void focusInEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeLabel();
};
