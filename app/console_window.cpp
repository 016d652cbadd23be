#include "console_window.h"

#include <QCloseEvent>
#include <QFontDatabase>

#include "tidewell/console_line.h"

namespace {
// As much history as a terminal keeps; the timer may add a line every second.
constexpr int ScrollbackLines = 10000;
}

ConsoleWindow::ConsoleWindow(QWidget *owner) : QPlainTextEdit(owner)
{
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Console"));
    setObjectName(QStringLiteral("ConsoleWindow"));
    setAccessibleName(QStringLiteral("Console"));
    // Closing the console must never end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setReadOnly(true);
    setMaximumBlockCount(ScrollbackLines);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    resize(680, 340);
}

ConsoleWindow::~ConsoleWindow()
{
    console_set_mirror({});
}

void ConsoleWindow::attach()
{
    console_set_mirror([this](const QString &line) { appendLine(line); });
}

void ConsoleWindow::appendLine(const QString &line)
{
    appendPlainText(line);
}

void ConsoleWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
    emit closedByUser();
}
