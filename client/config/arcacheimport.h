#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>

// Imports area, preset and channel names from the commissioning program's export files in the
// site's Arcache folder: areas.txt (key, area, "name"), Preset.txt (number, area key, preset - 1,
// "name") and lch.txt (anything, area key, channel - 1, anything, "name"). File names match
// without regard to letter case; each file's first line is a header; blank lines are skipped;
// fields are comma-separated with quoted names (a comma inside quotes stays in the name).
// Names are cleaned to letters, digits and blanks. The whole import is one transaction: a
// missing file or a bad line leaves every table as it was.
class ArcacheImport
{
public:
    enum class Mode
    {
        ClearFirst, // empty each imported table first; the first line of a key wins
        Overwrite,  // rename rows that exist; the last line of a key wins
        Append,     // only add rows for keys that have none
    };
    struct Options
    {
        bool areas = true;
        bool presets = true;
        bool channels = true;
        Mode mode = Mode::ClearFirst;
    };
    struct Result
    {
        bool ok = false;
        bool missingFile = false; // the message is the missing-file report (critical box)
        QString message;          // what to tell the operator
        int areaNames = 0;        // names written (added or replaced)
        int presetNames = 0;
        int channelNames = 0;
    };

    ArcacheImport(const QSqlDatabase &db, const QString &folder);
    Result run(const Options &options);

private:
    struct NameTable;
    int importNames(const QStringList &lines, Mode mode, const NameTable &table);
    QString findFile(const QString &name) const;
    QStringList records(const QString &path) const;
    void readAreaMap(const QStringList &lines, const QString &file);
    int importAreas(const QStringList &lines, Mode mode);
    int importPresets(const QStringList &lines, Mode mode);
    int importChannels(const QStringList &lines, Mode mode);
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    QVariant findKey(const QString &sql, const QVariantList &values);
    int areaOf(const QString &keyField, int line, const QString &file) const;

    QSqlDatabase m_db;
    QString m_folder;
    QHash<int, int> m_areaMap;
};
