/*
 * Loads the event triggers of table Events into two hashes and answers the receive decoder's
 * lookups from them. Each Get call clears its hash first, so a failed query leaves no triggers of
 * that kind until the next reload. Rows without a macro, out of range or repeated are reported to
 * the monitor and left out. Area and preset share one int key, and custom codes are keyed by their
 * normalized text, so each lookup is a single hash read.
 */
#include "eventtriggers.h"

#include <QSqlError>
#include <QSqlQuery>

void EventTriggers::write(const QString &origin, const QString &macro, const QString &comment)
{
    if (m_monitor)
        m_monitor(macroMonitorLine(origin, macro, comment));
}

// simplified trims the ends and turns each run of whitespace into one space; for example " ab  cd
// " becomes "AB CD".
QString EventTriggers::customCodeKey(const QString &packetText)
{
    return packetText.simplified().toUpper();
}

void EventTriggers::GetAreaPresetEvents(const QSqlDatabase &db)
{
    m_areaPreset.clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Rows come in rowid order, and insert overwrites, so the last trigger on an area and preset
    // is the one kept.
    if (!query.exec(QStringLiteral("SELECT Events.EventName, Events.Area, Events.Preset, Macros.Macro"
                                   " FROM Events LEFT JOIN Macros ON Macros.Macro_ID = Events.Macro_ID"
                                   " WHERE Events.Area IS NOT NULL AND Events.Preset IS NOT NULL"
                                   " ORDER BY Events.rowid"))) {
        write(MonitorOrigin::Error, {},
              QStringLiteral("The area/preset triggers could not be loaded: ") + query.lastError().text());
        return;
    }
    while (query.next()) {
        const QString event = query.value(0).toString();
        const int area = query.value(1).toInt();
        const int preset = query.value(2).toInt();
        const QString macro = query.value(3).toString();
        // The LEFT JOIN gives a NULL macro when Macro_ID matches no Macros row, and such a trigger
        // is skipped.
        if (query.value(3).isNull()) {
            write(MonitorOrigin::Warning, {},
                  QStringLiteral("The trigger '%1' names no macro and is skipped").arg(event));
        } else if (area < 0 || area > 255 || preset < 0 || preset > 255) {
            write(MonitorOrigin::Warning, macro,
                  QStringLiteral("The trigger '%1' is for area %2 preset %3, outside 0..255, and is skipped")
                      .arg(event, QString::number(area), QString::number(preset)));
        } else {
            // Example: area 2, preset 5 gives key 2 * 256 + 5 = 517; the 0..255 check keeps each
            // pair's key distinct.
            m_areaPreset.insert(area * 256 + preset, macro);
        }
    }
}

void EventTriggers::GetCustomCodeEvents(const QSqlDatabase &db)
{
    m_customCodes.clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The INNER JOIN leaves out events with no custom code; with rowid order and the contains
    // check, the earliest trigger on a code wins.
    if (!query.exec(QStringLiteral(
            "SELECT Events.EventName, Macros.Macro, CustomCodes.CustomCode"
            " FROM Events INNER JOIN CustomCodes ON Events.CustomCode_ID = CustomCodes.CustomCode_ID"
            " LEFT JOIN Macros ON Macros.Macro_ID = Events.Macro_ID"
            " ORDER BY Events.rowid"))) {
        write(MonitorOrigin::Error, {},
              QStringLiteral("The custom-code triggers could not be loaded: ") + query.lastError().text());
        return;
    }
    while (query.next()) {
        const QString event = query.value(0).toString();
        const QString macro = query.value(1).toString();
        // Normalized before the duplicate check, so codes that differ only in case or spacing
        // count as the same.
        const QString key = customCodeKey(query.value(2).toString());
        if (query.value(1).isNull()) {
            write(MonitorOrigin::Warning, {},
                  QStringLiteral("The trigger '%1' names no macro and is skipped").arg(event));
        } else if (m_customCodes.contains(key)) {
            write(MonitorOrigin::Warning, macro,
                  QStringLiteral(
                      "The trigger '%1' repeats the custom code %2 of an earlier trigger and is skipped")
                      .arg(event, key));
        } else {
            m_customCodes.insert(key, macro);
        }
    }
}

QString EventTriggers::AreaPresetEventMacro(int area, int preset) const
{
    // Out-of-range values could hit another pair's key: area 1, preset 256 gives 512, the key of
    // area 2, preset 0.
    if (area < 0 || area > 255 || preset < 0 || preset > 255)
        return {};
    return m_areaPreset.value(area * 256 + preset);
}

QString EventTriggers::CustomCodeEvents(const QString &packetText) const
{
    return m_customCodes.value(customCodeKey(packetText));
}
