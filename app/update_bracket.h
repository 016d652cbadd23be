// Suspends repainting of a widget (and its children) for the bracket's
// lifetime, so a rebuild is drawn once and not once per item.
#pragma once

class QWidget;

class UpdateBracket {
public:
    explicit UpdateBracket(QWidget *widget);
    ~UpdateBracket();
    UpdateBracket(const UpdateBracket &) = delete;
    UpdateBracket &operator=(const UpdateBracket &) = delete;

    // How many brackets were opened on the widget so far; lets tests see that
    // a rebuild happened inside exactly one bracket.
    static int openedOn(const QWidget *widget);

private:
    QWidget *widget_;
};
