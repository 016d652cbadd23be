// GoogleTest main shared by every test executable. Widget tests create a
// QApplication; without a display that aborts unless the offscreen platform is
// chosen before, also while CTest lists the tests. Its screen is a desktop
// monitor's, so windows get the size they ask for (the platform's own default
// screen is smaller than the main window).
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" PELLION_OFFSCREEN_SCREEN, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
