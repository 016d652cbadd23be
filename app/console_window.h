// The program's console: a window of its own that shows every console line.
// It starts hidden; "Show Console" shows and hides it. Closing it only hides
// it, it never ends the program.
#pragma once

#include <QPlainTextEdit>

class ConsoleWindow : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ConsoleWindow(QWidget *owner);
    // Stops mirroring console lines into this window.
    ~ConsoleWindow() override;

    // From now on every console line is appended here as well.
    void attach();

    void appendLine(const QString &line);

signals:
    // The user closed the window; it is hidden now.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;
};
