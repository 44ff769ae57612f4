#pragma once

#include "macromonitorline.h"

#include <QColor>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <array>

// The 24 macro buttons of the main window as data: each slot's label, colour, macro (ButtonMacro)
// and Invisible flag, and which slots are in use (ButtonCount and the layout). Labels and macros
// come from table Buttons; the multi-state rules change them while the client runs. The window
// shows this model; clicking queues the slot's macro.
class MainButtons : public QObject
{
    Q_OBJECT

public:
    static constexpr int Count = 24;

    struct Button
    {
        QString label;
        QColor colour; // invalid: the standard button colour
        QString macro; // ButtonMacro(n); empty: none
        bool invisible = false;
        bool inUse = false; // the slot is part of the layout (its right-click catcher is shown)
    };

    explicit MainButtons(QObject *parent = nullptr);

    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }

    const Button &button(int n) const;
    QString ButtonMacro(int n) const { return button(n).macro; }
    // A slot's button shows when the slot is in use and not marked invisible.
    bool isShown(int n) const { return button(n).inUse && !button(n).invisible; }

    int ButtonCount() const { return m_buttonCount; }
    // The button layout of that many buttons (4, 8, 12, 18 or 24; any other count is 8): the
    // slots in use are the first count, except that the 8-button layout uses 1-4 and 7-10.
    void setButtonCount(int count);
    void setInUse(int n, bool inUse);

    // Reloads labels, macros and the Invisible flags from table Buttons.
    void GetButtonLabels(const QSqlDatabase &db);

    // What the multi-state rules change.
    void setLabel(int n, const QString &label);
    void setColour(int n, const QColor &colour);
    void setMacro(int n, const QString &macro);
    // The button dialog's "Hide this button", before it is saved.
    void setInvisible(int n, bool invisible);

signals:
    void changed(int n);

private:
    static bool inRange(int n) { return n >= 1 && n <= Count; }
    Button &at(int n) { return m_buttons[std::size_t(n - 1)]; }

    std::array<Button, Count> m_buttons;
    int m_buttonCount = 0;
    MonitorSink m_monitor;
};
