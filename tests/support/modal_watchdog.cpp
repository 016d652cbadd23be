/*
 * A 200 ms timer compares the active modal window with the one last seen; a change restarts the
 * clock, so the five seconds count from when the current window was first noticed.
 */
#include "modal_watchdog.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

ModalWatchdog::ModalWatchdog()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
    timer_.start(200);
}

void ModalWatchdog::check()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal != seen_) {
        seen_ = modal;
        since_.start();
        return;
    }
    if (modal && since_.elapsed() > 5000) {
        ADD_FAILURE() << "a modal window stayed open: " << modal->objectName().toStdString();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
}
