// Fails the running test and closes a modal window that stays open for more
// than five seconds, so an exec() nobody answers cannot hang the test program.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

class QWidget;

class ModalWatchdog {
public:
    ModalWatchdog();

private:
    void check();

    QTimer timer_;
    QWidget *seen_ = nullptr;
    QElapsedTimer since_;
};
