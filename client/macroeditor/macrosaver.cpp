/*
 * Saves a macro's edited lines inside one transaction, replacing all its stored MacrosDetails rows
 * together with the Corvessa and WAVfiles rows they own. Save first parses and checks every line.
 * During the checks it records custom-code ids and reads the rows of storedLine lines in full.
 * Only then does it find or create the macro, delete the old rows and insert new ones in line
 * order. SaveMacro rolls back on any failure, so a failed save leaves the database as it was.
 */
#include "macrosaver.h"

#include "macrolinepacket.h"
#include "taggedcommand.h"

#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

using Kind = TaggedCommand::Kind;

// This is put before the line message when a line refers to a row that does not exist.
const QString RelatedMissing =
    QStringLiteral("A related record is missing or has been deleted, can not save this macro");

// A line of 0 means the failure concerns the whole macro; otherwise it is the one-based line
// number.
struct Failure
{
    int line = 0;
    QString message;
};

// A stored row copied as it is: its MacrosDetails columns and the Corvessa and WAVfiles rows it
// owns, read before the macro's rows are removed.
struct KeptRow
{
    QSqlRecord details;
    QSqlRecord corvessa;
    QSqlRecord wavFile;
};

QSqlRecord readRow(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                   const QVariant &key)
{
    // A Null or 0 reference means no row, and the query is skipped. A failed query or a missing
    // row also gives an empty record.
    if (key.isNull() || key.toLongLong() == 0)
        return QSqlRecord();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn));
    q.addBindValue(key);
    if (q.exec() && q.next())
        return q.record();
    return QSqlRecord();
}

// Inserts a row of the given columns; returns the new key, 0 on failure (*error set).
qint64 insertRow(const QSqlDatabase &db, const QString &table, const QList<QPair<QString, QVariant>> &values,
                 QString *error)
{
    QStringList columns, marks;
    for (const auto &v : values) {
        columns << v.first;
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    // With no columns at all, the row is inserted from the table defaults.
    q.prepare(columns.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const auto &v : values)
        q.addBindValue(v.second);
    if (!q.exec()) {
        *error = q.lastError().text();
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

// The columns of a kept row except its key, with some replaced.
QList<QPair<QString, QVariant>> copyOf(const QSqlRecord &record, const QString &keyColumn,
                                       const QHash<QString, QVariant> &replace = {})
{
    // The key column is dropped, compared without regard to case, so the insert gets a fresh key.
    // The names in replace must match the record's names exactly.
    QList<QPair<QString, QVariant>> values;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        if (name.compare(keyColumn, Qt::CaseInsensitive) == 0)
            continue;
        values.append({name, replace.contains(name) ? replace.value(name) : record.value(i)});
    }
    return values;
}

bool exists(const QSqlDatabase &db, const QString &sql, const QVariant &value)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(value);
    // A failed query also counts as not existing.
    return q.exec() && q.next();
}

// Holds one save's state. run must go in this order: check fills m_parsed, m_customCodes and
// m_kept, which store reads afterwards. The kept rows must be read before removeLines deletes
// them.
class Save
{
public:
    Save(const QSqlDatabase &db, const QString &name, const QList<WorkingLine> &lines)
        : m_db(db), m_name(name), m_lines(lines)
    {
    }

    std::optional<Failure> run()
    {
        // This rejects the save before anything is read or written.
        if (m_lines.size() > MacroSaver::MaxLines)
            return Failure{0, QStringLiteral("A macro can hold at most %1 lines; this one has %2.")
                                  .arg(MacroSaver::MaxLines)
                                  .arg(m_lines.size())};
        // Check every line before anything is removed.
        for (int i = 0; i < m_lines.size(); ++i) {
            // The parse is appended before check(i), because check reads m_parsed[i]. This keeps
            // m_parsed indexed like m_lines.
            m_parsed.append(TaggedCommand::parse(m_lines[i].command));
            if (auto failure = check(i))
                return failure;
        }
        // This is reached only when every line passed, so the old rows are not touched for a macro
        // that fails a check.
        const qint64 macroId = macroKey();
        if (!macroId)
            return Failure{0,
                           QStringLiteral("The macro \"%1\" could not be stored: %2").arg(m_name, m_error)};
        if (!removeLines(macroId))
            return Failure{
                0, QStringLiteral("The old lines of \"%1\" could not be removed: %2").arg(m_name, m_error)};
        for (int i = 0; i < m_lines.size(); ++i) {
            // The first line that fails stops the rest. Its one-based number goes into the
            // Failure.
            if (!store(i, macroId))
                return Failure{i + 1,
                               QStringLiteral("Line %1 could not be stored: %2").arg(i + 1).arg(m_error)};
        }
        return std::nullopt;
    }

private:
    Failure lineFailure(int i, const QString &why, bool related = false) const
    {
        const QString text = QStringLiteral("Line %1: %2").arg(i + 1).arg(why);
        return Failure{i + 1, related ? RelatedMissing + QLatin1Char('\n') + text : text};
    }

    std::optional<Failure> check(int i)
    {
        const TaggedCommand &c = m_parsed[i];
        switch (c.kind) {
        case Kind::Preset:
        case Kind::Channel: {
            // An empty text means the bus values are within their limits.
            const QString why = MacroLinePacket::limitError(c.bus);
            if (!why.isEmpty())
                return lineFailure(i, why);
            break;
        }
        case Kind::Delay:
            if (c.delay < 0)
                return lineFailure(i, QStringLiteral("a delay can not be negative"));
            break;
        case Kind::Custom: {
            // The name is matched without regard to case, and the lowest id wins. The id is kept
            // for store, since the row stores the id and not the name.
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("SELECT CustomCode_ID FROM CustomCodes WHERE CustomCodeName = ? COLLATE "
                                     "NOCASE ORDER BY CustomCode_ID"));
            q.addBindValue(c.text);
            if (!q.exec() || !q.next())
                return lineFailure(i, QStringLiteral("the custom code \"%1\" does not exist").arg(c.text),
                                   true);
            m_customCodes.insert(i, q.value(0).toLongLong());
            break;
        }
        case Kind::Email:
            if (!exists(m_db, QStringLiteral("SELECT 1 FROM Emails WHERE Email_ID = ?"), c.id))
                return lineFailure(i, QStringLiteral("the e-mail %1 does not exist").arg(c.id), true);
            break;
        case Kind::Prismel:
            if (!exists(m_db,
                        QStringLiteral("SELECT 1 FROM PrismelChannelLevels WHERE PrismelChannelLevel_ID = ?"),
                        c.id))
                return lineFailure(i, QStringLiteral("the light-box level %1 does not exist").arg(c.id),
                                   true);
            break;
        case Kind::PlanView:
            if (!exists(m_db, QStringLiteral("SELECT 1 FROM TreeView WHERE TreeView_ID = ?"), c.id))
                return lineFailure(i, QStringLiteral("the plan view %1 does not exist").arg(c.id), true);
            break;
        // The stored row and its own Corvessa and WAVfiles rows are copied now, because
        // removeLines deletes them before store runs.
        case Kind::StoredLine: {
            KeptRow kept;
            kept.details =
                readRow(m_db, QStringLiteral("MacrosDetails"), QStringLiteral("MacroDetails_ID"), c.id);
            if (kept.details.isEmpty())
                return lineFailure(i, QStringLiteral("its stored row %1 is gone").arg(c.id), true);
            kept.corvessa = readRow(m_db, QStringLiteral("Corvessa"), QStringLiteral("Corvessa_ID"),
                                    kept.details.value(QStringLiteral("Corvessa_ID")));
            kept.wavFile = readRow(m_db, QStringLiteral("WAVfiles"), QStringLiteral("WAVfile_ID"),
                                   kept.details.value(QStringLiteral("WAVfile_ID")));
            m_kept.insert(i, kept);
            break;
        }
        default:
            break;
        }
        return std::nullopt;
    }

    qint64 macroKey()
    {
        QSqlQuery q(m_db);
        // A name differing only in case finds the existing macro, whose lines are then replaced.
        q.prepare(QStringLiteral("SELECT Macro_ID FROM Macros WHERE Macro = ? COLLATE NOCASE"));
        q.addBindValue(m_name);
        if (!q.exec()) {
            m_error = q.lastError().text();
            return 0;
        }
        if (q.next())
            return q.value(0).toLongLong();
        // A new macro gets its own new key as its SortOrder.
        const qint64 id =
            insertRow(m_db, QStringLiteral("Macros"), {{QStringLiteral("Macro"), m_name}}, &m_error);
        if (id) {
            QSqlQuery order(m_db);
            order.prepare(QStringLiteral("UPDATE Macros SET SortOrder = ? WHERE Macro_ID = ?"));
            order.addBindValue(id);
            order.addBindValue(id);
            order.exec();
        }
        return id;
    }

    bool exec(const QString &sql, qint64 macroId)
    {
        QSqlQuery q(m_db);
        q.prepare(sql);
        q.addBindValue(macroId);
        if (!q.exec()) {
            m_error = q.lastError().text();
            return false;
        }
        return true;
    }

    bool removeLines(qint64 macroId)
    {
        // The owned Corvessa and WAVfiles rows are found through MacrosDetails, so both deletes
        // must run before the MacrosDetails rows go. Otherwise the subselects find nothing and
        // those rows are left behind.
        return exec(QStringLiteral("DELETE FROM Corvessa WHERE Corvessa_ID IN"
                                   " (SELECT Corvessa_ID FROM MacrosDetails WHERE Macro_ID = ?)"),
                    macroId) &&
               exec(QStringLiteral("DELETE FROM WAVfiles WHERE WAVfile_ID IN"
                                   " (SELECT WAVfile_ID FROM MacrosDetails WHERE Macro_ID = ?)"),
                    macroId) &&
               exec(QStringLiteral("DELETE FROM MacrosDetails WHERE Macro_ID = ?"), macroId);
    }

    bool store(int i, qint64 macroId)
    {
        const TaggedCommand &c = m_parsed[i];
        const QString comment = m_lines[i].comment;
        // Every row gets the macro's key. Description is added last, except on the storedLine
        // path, which sets it itself.
        QList<QPair<QString, QVariant>> row{{QStringLiteral("Macro_ID"), macroId}};
        switch (c.kind) {
        case Kind::Preset:
        case Kind::Channel: {
            // Each bus line gets a new Corvessa row with the fade first passed through storedFade.
            // The packet built from these values is stored next to them.
            MacroLinePacket::Values v = c.bus;
            v.fade = MacroLinePacket::storedFade(v.fade);
            const QByteArray packet = MacroLinePacket::packet(v);
            QList<QPair<QString, QVariant>> bus{
                {QStringLiteral("Area"), v.area},
                {QStringLiteral("Fade"), v.fade},
                {QStringLiteral("CorvessaRS232"), MacroSaver::packetColumn(packet)}};
            // A preset row stores Preset, and a channel row stores Channel and Level, with the
            // other columns left out.
            if (v.isPreset)
                bus.append({QStringLiteral("Preset"), v.preset});
            else
                bus << qMakePair(QStringLiteral("Channel"), QVariant(v.channel))
                    << qMakePair(QStringLiteral("Level"), QVariant(v.levelPercent));
            const qint64 corvessa = insertRow(m_db, QStringLiteral("Corvessa"), bus, &m_error);
            if (!corvessa)
                return false;
            row.append({QStringLiteral("Corvessa_ID"), corvessa});
            break;
        }
        case Kind::Delay:
            row.append({QStringLiteral("Delay"), c.delay});
            break;
        case Kind::Media: {
            const qint64 wav =
                insertRow(m_db, QStringLiteral("WAVfiles"), {{QStringLiteral("WAVFile"), c.text}}, &m_error);
            if (!wav)
                return false;
            row.append({QStringLiteral("WAVfile_ID"), wav});
            break;
        }
        case Kind::RollCall:
            row.append({QStringLiteral("Rollcall"), c.text});
            break;
        case Kind::Custom:
            // check has already stored this id for every Custom line.
            row.append({QStringLiteral("CustomCode_ID"), m_customCodes.value(i)});
            break;
        case Kind::SubMacro:
            row.append({QStringLiteral("SubMacro"), c.text});
            break;
        case Kind::EnableMacro:
            row.append({QStringLiteral("EnableMacro"), c.text});
            break;
        case Kind::DisableMacro:
            row.append({QStringLiteral("DisableMacro"), c.text});
            break;
        case Kind::CancelMacro:
            row.append({QStringLiteral("CancelMacro"), c.text});
            break;
        case Kind::Email:
            row.append({QStringLiteral("Email_ID"), c.id});
            break;
        case Kind::Prismel:
            row.append({QStringLiteral("PrismelChannelLevel_ID"), c.id});
            break;
        case Kind::PlanView:
            row.append({QStringLiteral("TreeView_ID"), c.id});
            break;
        case Kind::StoredLine:
            // This returns directly because the kept copy carries its own columns and Description.
            return storeKept(i, macroId, comment);
        // An untagged command stores a row that holds only the macro key and the comment.
        case Kind::None:
            break;
        }
        row.append({QStringLiteral("Description"), comment});
        return insertRow(m_db, QStringLiteral("MacrosDetails"), row, &m_error) != 0;
    }

    // The owned rows are copied to new keys and the copied details row points at them. The macro
    // key and the comment are replaced, and every other column stays as read during check.
    bool storeKept(int i, qint64 macroId, const QString &comment)
    {
        const KeptRow &kept = m_kept[i];
        QHash<QString, QVariant> replace{{QStringLiteral("Macro_ID"), macroId},
                                         {QStringLiteral("Description"), comment}};
        if (!kept.corvessa.isEmpty()) {
            const qint64 id = insertRow(m_db, QStringLiteral("Corvessa"),
                                        copyOf(kept.corvessa, QStringLiteral("Corvessa_ID")), &m_error);
            if (!id)
                return false;
            replace.insert(QStringLiteral("Corvessa_ID"), id);
        }
        if (!kept.wavFile.isEmpty()) {
            const qint64 id = insertRow(m_db, QStringLiteral("WAVfiles"),
                                        copyOf(kept.wavFile, QStringLiteral("WAVfile_ID")), &m_error);
            if (!id)
                return false;
            replace.insert(QStringLiteral("WAVfile_ID"), id);
        }
        return insertRow(m_db, QStringLiteral("MacrosDetails"),
                         copyOf(kept.details, QStringLiteral("MacroDetails_ID"), replace), &m_error) != 0;
    }

    QSqlDatabase m_db;
    QString m_name;
    // This is a reference to the caller's list, so a Save must not outlive it.
    const QList<WorkingLine> &m_lines;
    QList<TaggedCommand> m_parsed;
    // These are keyed by line index and filled only for Custom lines and storedLine lines
    // respectively.
    QHash<int, qint64> m_customCodes;
    QHash<int, KeptRow> m_kept;
    QString m_error;
};

} // namespace

QString MacroSaver::packetColumn(const QByteArray &packet)
{
    // Latin-1 maps each byte of the packet to one character.
    return QString::fromLatin1(packet);
}

MacroSaver::Result MacroSaver::SaveMacro(const QSqlDatabase &db, const QString &macroName,
                                         const QList<WorkingLine> &lines)
{
    QSqlDatabase database = db;
    // Every write below runs inside this transaction.
    if (!database.transaction())
        return Result{false, 0,
                      QStringLiteral("The macro \"%1\" could not be saved: %2")
                          .arg(macroName, database.lastError().text())};
    // Save is given db, which refers to the same connection as database, so its queries run in
    // this transaction.
    Save save(db, macroName, lines);
    if (const auto failure = save.run()) {
        database.rollback();
        return Result{false, failure->line,
                      failure->message + QStringLiteral("\nNothing of this change was saved.")};
    }
    // The commit error is read before rollback, since the rollback can replace lastError.
    if (!database.commit()) {
        const QString why = database.lastError().text();
        database.rollback();
        return Result{false, 0,
                      QStringLiteral("The macro \"%1\" could not be saved: %2").arg(macroName, why)};
    }
    // A default Result is the success case.
    return Result{};
}
