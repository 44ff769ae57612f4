#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>

// The names the operator gives to areas (table AreaNames) and to the presets of each area (table
// PresetNames), as the naming window writes them: one row per area and one per area and preset,
// every write looking its row up first and then editing or adding it. Every value is a bound
// parameter. A name longer than its column is cut to the column's width.
class AreaPresetNames
{
public:
    // The width of AreaNames.AreaName and PresetNames.PresetName.
    static constexpr int NameWidth = 50;
    static constexpr int LastArea = 255;
    static constexpr int LastPreset = 96;

    enum class Write
    {
        Done,
        Cut,    // written, cut to NameWidth characters
        Failed, // nothing changed; the reason in lastError()
    };

    // `db` must stay open while the object is used.
    explicit AreaPresetNames(const QSqlDatabase &db) : m_db(db) {}

    // Area 0..255 -> its name; rows outside that range are passed over.
    QMap<int, QString> areaNames() const;
    // Preset 1..96 -> the name this area gives it.
    QMap<int, QString> presetNames(int area) const;
    QString areaName(int area) const { return areaNames().value(area); }

    Write setAreaName(int area, const QString &name);
    Write setPresetName(int area, int preset, const QString &name);
    // Deleting an area's name leaves its preset names.
    bool deleteAreaName(int area);
    bool deletePresetName(int area, int preset);
    // Gives the preset this name in every named area that has no name for it yet, in one
    // transaction. Returns the number of areas that got it, -1 when the write failed.
    int applyPresetNameToAllAreas(int preset, const QString &name);

    QString lastError() const { return m_lastError; }

private:
    Write writeName(const QString &lookupSql, const QString &updateSql, const QString &insertSql,
                    const QVariantList &keys, const QString &name);

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
