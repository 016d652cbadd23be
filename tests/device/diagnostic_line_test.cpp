/*
 * Checks that a diagnostic line joins a call's name and its unsigned status with an arrow, and
 * that nothing is written for status 0.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "tidewell/console_line.h"
#include "tidewell/diagnostic_line.h"

namespace {

TEST(DiagnosticLine, NameArrowAndUnsignedStatus)
{
    EXPECT_EQ(diagnostic_line_text("tw_get_device_name", 202), "tw_get_device_name -> 202");
    EXPECT_EQ(diagnostic_line_text("tw_client_init", 65535), "tw_client_init -> 65535");
    EXPECT_EQ(diagnostic_line_text("tw_identify_device", 1), "tw_identify_device -> 1");
}

TEST(DiagnosticLine, WrittenThroughTheConsoleOnlyForFailures)
{
    QStringList lines;
    console_set_mirror([&](const QString &line) { lines << line; });
    write_diagnostic_line("tw_get_serial_number", 0);
    write_diagnostic_line("tw_get_serial_number", 202);
    // The mirror holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    console_set_mirror({});
    EXPECT_EQ(lines, QStringList{"tw_get_serial_number -> 202"});
}

} // namespace
