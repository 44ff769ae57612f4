#pragma once

#include <QTimer>
#include <QWidget>

class QListWidget;

// The debug window: plain lines written by the start-up maintenance and the start-up. It is
// loaded hidden by its first line and drops itself, lines and all, a minute later. Each line
// also goes to the program's log output, where an operator can read it.
class DebugForm : public QWidget
{
    Q_OBJECT
public:
    // Appends a line (loading the window when needed), then lets pending events run once so
    // that the splash window repaints during long start-up work.
    static void AddDebug(const QString &text);

    // The loaded window, or nullptr.
    static DebugForm *instance();
    // Unloads the window now (shutdown).
    static void unload();

    QStringList lines() const;

public slots:
    void Timer1_Timer();

private:
    DebugForm();
    ~DebugForm() override;

    QListWidget *List1;
    QTimer Timer1;
};
