// GoogleTest main shared by every test executable. Widget tests create a
// QApplication; without a display that aborts unless the offscreen platform is
// chosen before, also while CTest lists the tests. Its screen is a desktop
// monitor's, so windows get the size they ask for (the platform's own default
// screen is smaller than the main window). A caller's plain "offscreen" (as CI
// set-ups export) gets that screen too: the tests measure against it. Another
// platform (a real display) is left as chosen.
#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string_view platform = chosen ? chosen : "";
    if (platform.empty() || (platform.starts_with("offscreen") && platform.find("configfile=") == std::string_view::npos))
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" PELLION_OFFSCREEN_SCREEN, 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
