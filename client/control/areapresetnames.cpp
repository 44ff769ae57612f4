/*
 * Reads and writes area and preset names through the database handle given at construction. The
 * readers return maps keyed by number and drop rows outside their range. The two setters share
 * writeName, which counts the matching rows, then updates or inserts and cuts the name to
 * NameWidth. A failure leaves its text in m_lastError, which is only ever set and never cleared,
 * so it holds the most recent failure of this object.
 */
#include "areapresetnames.h"

#include <QSqlError>
#include <QSqlQuery>

QMap<int, QString> AreaPresetNames::areaNames() const
{
    QMap<int, QString> names;
    QSqlQuery query(m_db);
    // On failure the map comes back empty, just as for a table with no names; only lastError()
    // tells the two apart.
    if (!query.exec(QStringLiteral("SELECT Area, AreaName FROM AreaNames ORDER BY Area"))) {
        m_lastError = query.lastError().text();
        return names;
    }
    while (query.next()) {
        const int area = query.value(0).toInt();
        if (area >= 0 && area <= LastArea)
            names.insert(area, query.value(1).toString());
    }
    return names;
}

QMap<int, QString> AreaPresetNames::presetNames(int area) const
{
    QMap<int, QString> names;
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("SELECT Preset, PresetName FROM PresetNames WHERE Area = ? ORDER BY Preset"));
    query.addBindValue(area);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return names;
    }
    while (query.next()) {
        const int preset = query.value(0).toInt();
        if (preset >= 1 && preset <= LastPreset)
            names.insert(preset, query.value(1).toString());
    }
    return names;
}

AreaPresetNames::Write AreaPresetNames::setAreaName(int area, const QString &name)
{
    // The keys go to writeName in the same order in which all three statements use them. The name
    // is bound first, which is why both the UPDATE and the INSERT list the name column before the
    // keys.
    return writeName(QStringLiteral("SELECT COUNT(*) FROM AreaNames WHERE Area = ?"),
                     QStringLiteral("UPDATE AreaNames SET AreaName = ? WHERE Area = ?"),
                     QStringLiteral("INSERT INTO AreaNames (AreaName, Area) VALUES (?, ?)"), {area}, name);
}

AreaPresetNames::Write AreaPresetNames::setPresetName(int area, int preset, const QString &name)
{
    return writeName(QStringLiteral("SELECT COUNT(*) FROM PresetNames WHERE Area = ? AND Preset = ?"),
                     QStringLiteral("UPDATE PresetNames SET PresetName = ? WHERE Area = ? AND Preset = ?"),
                     QStringLiteral("INSERT INTO PresetNames (PresetName, Area, Preset) VALUES (?, ?, ?)"),
                     {area, preset}, name);
}

AreaPresetNames::Write AreaPresetNames::writeName(const QString &lookupSql, const QString &updateSql,
                                                  const QString &insertSql, const QVariantList &keys,
                                                  const QString &name)
{
    QSqlQuery lookup(m_db);
    lookup.prepare(lookupSql);
    for (const QVariant &key : keys)
        lookup.addBindValue(key);
    // COUNT(*) always yields one row, so a missing row is treated as a failed read.
    if (!lookup.exec() || !lookup.next()) {
        m_lastError = lookup.lastError().text();
        return Write::Failed;
    }
    // Example: setPresetName(3, 7, n) binds 3 and 7 to the lookup, then n, 3 and 7 to the UPDATE
    // or INSERT, matching their placeholders.
    const bool exists = lookup.value(0).toInt() > 0;
    // Releases the lookup before the write statement runs.
    lookup.finish();

    const QString stored = name.left(NameWidth);
    QSqlQuery write(m_db);
    write.prepare(exists ? updateSql : insertSql);
    write.addBindValue(stored);
    for (const QVariant &key : keys)
        write.addBindValue(key);
    if (!write.exec()) {
        m_lastError = write.lastError().text();
        return Write::Failed;
    }
    // The result is Cut only when left() dropped characters, for example 60 characters in and 50
    // stored.
    return stored.size() < name.size() ? Write::Cut : Write::Done;
}

bool AreaPresetNames::deleteAreaName(int area)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM AreaNames WHERE Area = ?"));
    query.addBindValue(area);
    if (query.exec())
        return true;
    m_lastError = query.lastError().text();
    return false;
}

bool AreaPresetNames::deletePresetName(int area, int preset)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM PresetNames WHERE Area = ? AND Preset = ?"));
    query.addBindValue(area);
    query.addBindValue(preset);
    if (query.exec())
        return true;
    m_lastError = query.lastError().text();
    return false;
}

int AreaPresetNames::applyPresetNameToAllAreas(int preset, const QString &name)
{
    if (!m_db.transaction()) {
        m_lastError = m_db.lastError().text();
        return -1;
    }
    // Every named area without a name for this preset gets one; an area that named it otherwise
    // keeps its name.
    QSqlQuery query(m_db);
    // DISTINCT gives one row per area even if AreaNames holds several rows for it; NOT EXISTS
    // leaves alone every area that already names this preset.
    query.prepare(
        QStringLiteral("INSERT INTO PresetNames (PresetName, Preset, Area)"
                       " SELECT DISTINCT ?, ?, AreaNames.Area FROM AreaNames"
                       " WHERE NOT EXISTS (SELECT 1 FROM PresetNames WHERE PresetNames.Area = AreaNames.Area"
                       " AND PresetNames.Preset = ?)"));
    query.addBindValue(name.left(NameWidth));
    query.addBindValue(preset);
    // The preset is bound twice: once as the inserted value and once for the NOT EXISTS test.
    query.addBindValue(preset);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        m_db.rollback();
        return -1;
    }
    // Read before the commit; 0 means that every named area already had a name for this preset, or
    // that no area is named.
    const int added = query.numRowsAffected();
    if (!m_db.commit()) {
        m_lastError = m_db.lastError().text();
        m_db.rollback();
        return -1;
    }
    return added;
}
