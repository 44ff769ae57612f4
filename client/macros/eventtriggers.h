#pragma once

#include "macromonitorline.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

// The bus-event triggers of table Events, held in memory for the receive decoder: the macro of
// each area and preset (AreaPresetEventMacro) and of each custom-code packet text
// (CustomCodeEvents). Reloaded at start-up and after the trigger editor saves.
class EventTriggers
{
public:
    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }

    // Area/preset triggers. A later trigger on the same area and preset replaces an earlier one.
    // A trigger without a macro, or with an area or preset outside 0..255, is skipped with a
    // "Warning **" line.
    void GetAreaPresetEvents(const QSqlDatabase &db);
    // Custom-code triggers. A second trigger on the same packet text, or one without a macro, is
    // skipped with a "Warning **" line.
    void GetCustomCodeEvents(const QSqlDatabase &db);

    // The macro to start when the area is reported in the preset; empty when none.
    QString AreaPresetEventMacro(int area, int preset) const;
    // The macro to start when exactly this packet text is heard (letter case and runs of blanks
    // do not count); empty when none.
    QString CustomCodeEvents(const QString &packetText) const;

    int areaPresetCount() const { return int(m_areaPreset.size()); }
    int customCodeCount() const { return int(m_customCodes.size()); }

    // The form in which packet texts are compared.
    static QString customCodeKey(const QString &packetText);

private:
    void write(const QString &origin, const QString &macro, const QString &comment);

    QHash<int, QString> m_areaPreset; // area * 256 + preset
    QHash<QString, QString> m_customCodes;
    MonitorSink m_monitor;
};
