#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The trigger editor's reads and writes of table Events (one row per named trigger: an area and
// preset, a custom code, or both, and the macro to run) and of the lists it offers. Names are
// compared without regard to letter case; every value is a bound parameter.
class EventTriggerTable
{
public:
    // `db` must stay open while the object is used.
    explicit EventTriggerTable(const QSqlDatabase &db);

    struct Trigger
    {
        QString EventName;
        std::optional<int> Area;   // with Preset: an area/preset trigger
        std::optional<int> Preset; // 1..96
        int Macro_ID = 0;
        std::optional<int> CustomCode_ID;
    };
    // A trigger as the editor shows it: the names of its macro and custom code (empty when the
    // row names none or the named one is gone).
    struct Shown
    {
        std::optional<int> Area;
        std::optional<int> Preset;
        QString Macro;
        QString CustomCodeName;
    };
    using Entry = QPair<QString, int>; // text and id

    QStringList eventNames() const;
    QList<Entry> macros() const;              // by name
    QList<Entry> customCodes() const;         // by name
    QList<Entry> areaNames() const;           // name and area, by area
    QList<Entry> presetNames(int area) const; // name and preset
    std::optional<Shown> find(const QString &name) const;

    // Adds the trigger, or updates the row of that name (which then takes the letter case given).
    bool save(const Trigger &trigger);
    bool remove(const QString &name);

    // Why the last read or write failed.
    QString lastError() const { return m_lastError; }

private:
    QList<Entry> entries(const QString &sql, const QVariant &bound = {}) const;
    bool fail(const QString &reason) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
