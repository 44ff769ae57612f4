/*
 * Imports names from three comma-separated export files into the AreaNames, PresetNames and
 * AreaChannels tables, all inside one database transaction. run first checks that every wanted
 * file exists, then opens the transaction and reads areas.txt into an area-key map that presets
 * and channels use. It then calls importNames once for each wanted table. importNames is shared by
 * all three: a NameTable supplies the file, the field counts, the four SQL statements and a key
 * function, and the Mode decides whether existing rows are cleared, renamed or left alone. Any
 * ImportFailure thrown by a helper unwinds to run, which rolls back and turns the reason into the
 * operator's report.
 */
#include "arcacheimport.h"

#include "boundsql.h"
#include "csvrecord.h"
#include "numbertext.h"
#include "vantorelmodule.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString AreasFile = QStringLiteral("areas.txt");
const QString PresetsFile = QStringLiteral("Preset.txt");
const QString ChannelsFile = QStringLiteral("lch.txt");

// The file-specific sentence comes first, followed by the fixed list of the three files the folder
// must hold.
QString missingReport(const QString &first)
{
    return first +
           QStringLiteral("\r\n\r\nYou need to make sure the following files appear in the \\Arcache Folder "
                          "that exists in the Vantorel Installation Folder\r\n\r\nareas.txt\r\npreset.txt\r\n"
                          "lch.txt\r\n");
}

QString failureReport(const QString &reason)
{
    // Every failure after the transaction has opened reaches the operator through this text, with
    // the reason placed in the parentheses.
    return QStringLiteral(
               "There was an error (%1) during importing the Arcache files. The files may be corrupt or "
               "in the wrong format.\r\nTry re-generating the Arcache files before retrying this "
               "operation\r\n\r\n(Vantorel has been tested with Arclen 846 as the baseline format for "
               "Arcache files)")
        .arg(reason);
}

// Why an import stopped; the transaction is rolled back.
struct ImportFailure
{
    // The text put into failureReport; it names the file and line where a record caused the stop.
    QString reason;
};

// Runs over the records after the header, skipping blank lines; f gets the fields and the
// line number (counted from 1, the header being line 1).
template <typename F> void eachRecord(const QStringList &lines, int minimumFields, const QString &file, F f)
{
    for (int i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        const QStringList fields = CsvRecord::split(lines.at(i));
        // A short record stops the whole import by throwing, rather than being skipped, so the
        // transaction is rolled back.
        if (fields.size() < minimumFields)
            throw ImportFailure{QStringLiteral("line %1 of %2 has too few fields").arg(i + 1).arg(file)};
        f(fields, i + 1);
    }
}

// An area key of the commissioning program, 0 to 256.
int areaKey(const QString &field, int line, const QString &file)
{
    const int key = NumberText::leadingInt(field);
    // Only keys from 0 to 256 pass. For example, 256 is accepted, while -1 or 257 throws with its
    // line and file.
    if (key < 0 || key > 256)
        throw ImportFailure{
            QStringLiteral("line %1 of %2: area key %3 is outside 0 to 256").arg(line).arg(file).arg(key)};
    return key;
}

QString countText(int n, const QString &what)
{
    // The multi-argument arg fills both %2 and %3. For example, 1 gives "1 area name", and 0 or 3
    // gives "0 area names" or "3 area names".
    return QStringLiteral("%1 %2 name%3").arg(n).arg(what, n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

ArcacheImport::ArcacheImport(const QSqlDatabase &db, const QString &folder) : m_db(db), m_folder(folder) {}

QString ArcacheImport::findFile(const QString &name) const
{
    // Lists only files, not folders, and compares names without regard to case, so "PRESET.TXT"
    // matches Preset.txt. The first match in listing order wins; an empty result means not found,
    // which run tests.
    const QStringList entries = QDir(m_folder).entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(m_folder).filePath(entry);
    }
    return {};
}

// The records of a file: every line after the header that is not blank, with its line number.
QStringList ArcacheImport::records(const QString &path) const
{
    QFile file(path);
    // An unreadable file throws, so a file that exists but cannot be opened aborts the import the
    // same way a bad line does.
    if (!file.open(QIODevice::ReadOnly))
        throw ImportFailure{
            QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(path).fileName(), file.errorString())};
    // Decoded as Latin-1, so every byte becomes exactly one character and no input fails to
    // decode.
    const QString text = QString::fromLatin1(file.readAll());
    // Splitting on LF and then chopping one trailing CR accepts both LF and CRLF line ends. A
    // final newline leaves an empty last line, which eachRecord skips as blank.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

int ArcacheImport::areaOf(const QString &keyField, int line, const QString &file) const
{
    // The key is range-checked before the lookup, so an out-of-range key throws. A valid key that
    // areas.txt did not list maps to area 0.
    return m_areaMap.value(areaKey(keyField, line, file), 0);
}

QSqlQuery ArcacheImport::exec(const QString &sql, const QVariantList &values)
{
    QString error;
    QSqlQuery query = BoundSql::run(m_db, sql, values, &error);
    // A statement that did not become active throws with the database error text, so any failing
    // statement aborts the import.
    if (!query.isActive())
        throw ImportFailure{QStringLiteral("database: ") + error};
    return query;
}

QVariant ArcacheImport::findKey(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    // Returns the first column of the first matching row, or an invalid QVariant when nothing
    // matches; importNames reads invalid as "no row yet".
    return query.next() ? query.value(0) : QVariant();
}

void ArcacheImport::readAreaMap(const QStringList &lines, const QString &file)
{
    eachRecord(lines, 3, file, [&](const QStringList &fields, int line) {
        // Field 0 is the key and field 1 the area. A repeated key replaces the earlier entry, so
        // the last line wins. Three fields are required even though the name in field 2 is not
        // used here.
        m_areaMap.insert(areaKey(fields.at(0), line, file), NumberText::leadingInt(fields.at(1)));
    });
}

// How the records of one file become rows of one name table.
struct ArcacheImport::NameTable
{
    QString file;
    int minimumFields;
    int nameField;
    QString clear;  // empties the table
    QString find;   // the key of the row with the record's key values
    QString insert; // the key values, then the name
    QString rename; // the name, then the row's key
    // The key values of a record (the area map turns area keys into areas).
    std::function<QVariantList(const QStringList &fields, int line)> key;
};

int ArcacheImport::importNames(const QStringList &lines, Mode mode, const NameTable &table)
{
    // Clearing happens inside the transaction, so a later failure restores the table. After the
    // clear, a key's first line inserts a row and later lines with the same key find that row and
    // are skipped.
    if (mode == Mode::ClearFirst)
        exec(table.clear);
    int written = 0;
    eachRecord(lines, table.minimumFields, table.file, [&](const QStringList &fields, int line) {
        const QVariantList key = table.key(fields, line);
        const QString name = VantorelModule::CleanName(fields.at(table.nameField));
        // The lookup decides the outcome. With no row, the name is inserted and counted. An
        // existing row is renamed and counted only in Overwrite mode; ClearFirst and Append leave
        // it alone and do not count it.
        const QVariant row = findKey(table.find, key);
        if (!row.isValid()) {
            // The key values come first and the name last, matching the placeholder order of every
            // table's INSERT.
            exec(table.insert, key + QVariantList{name});
            ++written;
        } else if (mode == Mode::Overwrite) {
            // The rename statement binds the name first and then the row key found by the lookup.
            exec(table.rename, {name, row});
            ++written;
        }
    });
    return written;
}

int ArcacheImport::importAreas(const QStringList &lines, Mode mode)
{
    // Area rows are keyed by the number in field 1 as written; they do not go through the area
    // map. The name is in field 2.
    return importNames(
        lines, mode,
        {AreasFile, 3, 2, QStringLiteral("DELETE FROM AreaNames"),
         QStringLiteral("SELECT Area_ID FROM AreaNames WHERE Area = ?"),
         QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (?, ?)"),
         QStringLiteral("UPDATE AreaNames SET AreaName = ? WHERE Area_ID = ?"),
         [](const QStringList &fields, int) { return QVariantList{NumberText::leadingInt(fields.at(1))}; }});
}

int ArcacheImport::importPresets(const QStringList &lines, Mode mode)
{
    return importNames(lines, mode,
                       {PresetsFile, 4, 3, QStringLiteral("DELETE FROM PresetNames"),
                        QStringLiteral("SELECT Preset_ID FROM PresetNames WHERE Preset = ? AND Area = ?"),
                        QStringLiteral("INSERT INTO PresetNames (Preset, Area, PresetName) VALUES (?, ?, ?)"),
                        QStringLiteral("UPDATE PresetNames SET PresetName = ? WHERE Preset_ID = ?"),
                        [this](const QStringList &fields, int line) {
                            // Preset numbers are stored one higher than in the file, so a field-2
                            // value of 0 becomes preset 1. The area key in field 1 goes through
                            // the area map.
                            return QVariantList{NumberText::leadingInt(fields.at(2)) + 1,
                                                areaOf(fields.at(1), line, PresetsFile)};
                        }});
}

int ArcacheImport::importChannels(const QStringList &lines, Mode mode)
{
    return importNames(
        lines, mode,
        {ChannelsFile, 5, 4, QStringLiteral("DELETE FROM AreaChannels"),
         QStringLiteral("SELECT AreaChannels_ID FROM AreaChannels WHERE Area = ? AND Channel = ?"),
         QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (?, ?, ?)"),
         QStringLiteral("UPDATE AreaChannels SET Channelname = ? WHERE AreaChannels_ID = ?"),
         [this](const QStringList &fields, int line) {
             // The key order is area, then channel; this matches the find and insert placeholders.
             // Channel numbers are stored one higher, so a file value of 4 becomes channel 5.
             return QVariantList{areaOf(fields.at(1), line, ChannelsFile),
                                 NumberText::leadingInt(fields.at(2)) + 1};
         }});
}

ArcacheImport::Result ArcacheImport::run(const Options &options)
{
    Result result;
    // Cleared so that a second run on the same object keeps no keys from an earlier areas.txt.
    m_areaMap.clear();

    // Every file the import needs must be there before anything is written.
    const struct
    {
        bool wanted;
        QString name;
        QString missing;
    } needed[] = {
        {options.areas, AreasFile, QStringLiteral("Arcache Areas file not found.")},
        {options.presets, PresetsFile, QStringLiteral("Arcache Presets file not found.")},
        {options.channels, ChannelsFile, QStringLiteral("Arcache Channels file not found.")},
    };
    // The files are checked in the order areas, presets, channels, and only the first missing one
    // is reported. Nothing has been written at this point, and missingFile marks the result as
    // this kind of report.
    for (const auto &file : needed) {
        if (file.wanted && findFile(file.name).isEmpty()) {
            result.missingFile = true;
            result.message = missingReport(file.missing);
            return result;
        }
    }

    // If no transaction can be opened, the import stops before anything is read or written.
    if (!m_db.transaction()) {
        result.message = failureReport(QStringLiteral("database: ") + m_db.lastError().text());
        return result;
    }
    try {
        // The area keys of presets and channels map through areas.txt, also when area names
        // themselves are not imported.
        const QString areasPath = findFile(AreasFile);
        // areas.txt is missing here only when area names are not wanted. Then the map stays empty
        // and every preset and channel area becomes 0.
        const QStringList areaLines = areasPath.isEmpty() ? QStringList() : records(areasPath);
        if (!areasPath.isEmpty() && (options.areas || options.presets || options.channels))
            readAreaMap(areaLines, AreasFile);
        if (options.areas)
            result.areaNames = importAreas(areaLines, options.mode);
        if (options.presets)
            result.presetNames = importPresets(records(findFile(PresetsFile)), options.mode);
        if (options.channels)
            result.channelNames = importChannels(records(findFile(ChannelsFile)), options.mode);
    } catch (const ImportFailure &failure) {
        m_db.rollback();
        result.message = failureReport(failure.reason);
        return result;
    }
    // A failed commit is rolled back and reported as a database failure, with ok left false.
    if (!m_db.commit()) {
        const QString reason = m_db.lastError().text();
        m_db.rollback();
        result.message = failureReport(QStringLiteral("database: ") + reason);
        return result;
    }

    result.ok = true;
    const QString counts = QStringLiteral("Imported: %1, %2 and %3.")
                               .arg(countText(result.areaNames, QStringLiteral("area")),
                                    countText(result.presetNames, QStringLiteral("preset")),
                                    countText(result.channelNames, QStringLiteral("channel")));
    // An import that succeeds but writes nothing still sets ok, for example Append when every key
    // already has a row; it gets the "No names" message instead.
    if (result.areaNames + result.presetNames + result.channelNames == 0)
        result.message = QStringLiteral("No names were imported from the Arcache files.\r\n\r\n") + counts;
    else
        result.message =
            QStringLiteral(
                "You have succeeded in importing Arcache information into the Vantorel Database.\r\n\r\n") +
            counts;
    return result;
}
