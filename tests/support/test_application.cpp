#include "test_application.h"

#include <QApplication>

void ensure_application()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "window_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole test program
}
