/*
 * Holds 24 button records and emits changed(n) whenever the label, colour, in-use or invisible
 * state of button n actually changes, so a view can redraw just that button; a macro change emits
 * nothing. GetButtonLabels rebuilds labels, macros and invisible flags from the Buttons table
 * left-joined to Macros.
 */
#include "mainbuttons.h"

#include <QSqlError>
#include <QSqlQuery>

MainButtons::MainButtons(QObject *parent) : QObject(parent) {}

const MainButtons::Button &MainButtons::button(int n) const
{
    // An out-of-range number reads a shared default record: no label, no macro, not in use.
    static const Button none;
    return inRange(n) ? m_buttons[std::size_t(n - 1)] : none;
}

void MainButtons::setButtonCount(int count)
{
    // Any other count becomes the 8 layout: count 10 puts slots 1-4 and 7-10 in use.
    if (count != 4 && count != 12 && count != 18 && count != 24)
        count = 8;
    m_buttonCount = count;
    for (int n = 1; n <= Count; ++n) {
        const bool inUse = count == 8 ? (n <= 4 || (n >= 7 && n <= 10)) : n <= count;
        setInUse(n, inUse);
    }
}

void MainButtons::setInUse(int n, bool inUse)
{
    if (!inRange(n) || at(n).inUse == inUse)
        return;
    at(n).inUse = inUse;
    emit changed(n);
}

void MainButtons::setLabel(int n, const QString &label)
{
    if (!inRange(n) || at(n).label == label)
        return;
    at(n).label = label;
    emit changed(n);
}

void MainButtons::setColour(int n, const QColor &colour)
{
    if (!inRange(n) || at(n).colour == colour)
        return;
    at(n).colour = colour;
    emit changed(n);
}

void MainButtons::setInvisible(int n, bool invisible)
{
    if (!inRange(n) || at(n).invisible == invisible)
        return;
    at(n).invisible = invisible;
    emit changed(n);
}

void MainButtons::setMacro(int n, const QString &macro)
{
    if (inRange(n))
        at(n).macro = macro;
}

void MainButtons::GetButtonLabels(const QSqlDatabase &db)
{
    // Labels are cleared only for the first ButtonCount slots, but every macro is cleared, so
    // after a failed query no button queues a macro.
    for (int n = 1; n <= m_buttonCount; ++n)
        setLabel(n, QString());
    for (Button &button : m_buttons)
        button.macro.clear();

    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT Buttons.ButtonIndex, Buttons.Invisible, Buttons.Buttonlabel, Macros.Macro"
                           " FROM Buttons LEFT JOIN Macros ON Buttons.Macro_ID = Macros.Macro_ID"
                           " ORDER BY Buttons.ButtonIndex"))) {
        if (m_monitor)
            m_monitor(macroMonitorLine(MonitorOrigin::Error, {},
                                       QStringLiteral("The button labels could not be loaded: ") +
                                           query.lastError().text()));
        return;
    }
    while (query.next()) {
        // A row for a slot outside 1..24 changes nothing the operator sees.
        const int n = query.value(0).toInt();
        if (!inRange(n))
            continue;
        // A row with no matching macro leaves the macro empty, so that button then queues nothing.
        at(n).macro = query.value(3).toString();
        // Any non-zero Invisible value hides the button. The flag is set directly so changed fires
        // only when it differs, and setLabel may then emit a second time for the same button.
        const bool invisible = query.value(1).toLongLong() != 0;
        if (at(n).invisible != invisible) {
            at(n).invisible = invisible;
            emit changed(n);
        }
        setLabel(n, query.value(2).toString());
    }
}
