/*
 * Reads and changes the folder and macro rows behind the editor's tree. Most changes run their
 * statements through inTransaction. It opens a transaction, runs a lambda that returns an Outcome,
 * and commits only on Done; any other outcome rolls back every statement the lambda ran. newFolder
 * and the description setters run outside it. The lambdas use exec for statements where only
 * success matters and nameTaken for case-insensitive name checks. Both leave the reason for a
 * failure in m_error, which lastError() reports.
 */
#include "macrotreestore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString NewFolderName = QStringLiteral("new Folder ");
const QString NewMacroName = QStringLiteral("new Macro ");

} // namespace

// Values are bound to the "?" marks in list order, so the list must match them one for one.
// m_error is written only on failure; a success leaves any earlier text in place.
bool MacroTreeStore::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

// Table and column names are spliced into the SQL text; only the name and the excused key are
// bound. The row whose key equals except does not count, so renaming a row to its own name, or
// changing only its case, is no duplicate. An except of -1 lets every row count. COLLATE NOCASE
// makes "New Macro" clash with "new macro".
bool MacroTreeStore::nameTaken(const QString &table, const QString &column, const QString &keyColumn,
                               const QString &name, qint64 except) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? COLLATE NOCASE AND %3 <> ?")
                  .arg(table, column, keyColumn));
    q.addBindValue(name);
    q.addBindValue(except);
    return q.exec() && q.next();
}

// m_error is cleared first, so lastError() after a call describes only that call.
MacroTreeStore::Outcome MacroTreeStore::inTransaction(const std::function<Outcome()> &work)
{
    m_error.clear();
    if (!m_db.transaction()) {
        m_error = m_db.lastError().text();
        return Outcome::Failed;
    }
    const Outcome outcome = work();
    // Duplicate, NotEmpty and Refused roll back just as Failed does, so a lambda may return them
    // after statements that already ran.
    if (outcome != Outcome::Done) {
        m_db.rollback();
        return outcome;
    }
    // A failed commit is rolled back and reported as Failed, whatever the lambda returned.
    if (!m_db.commit()) {
        m_error = m_db.lastError().text();
        m_db.rollback();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

QList<MacroTreeStore::Folder> MacroTreeStore::folders() const
{
    QList<Folder> list;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral(
        "SELECT MacroFolder_ID, MacroFolder, Parent_ID FROM MacroFolders ORDER BY MacroFolder_ID"));
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    return list;
}

QList<MacroTreeStore::Macro> MacroTreeStore::macros() const
{
    QList<Macro> list;
    QSqlQuery q(m_db);
    // A macro with no folder is read as folder 0, the top of the tree; Macro_ID breaks ties
    // between equal SortOrder values.
    q.exec(QStringLiteral("SELECT Macro_ID, Macro, IFNULL(MacroFolder_ID, 0) FROM Macros"
                          " ORDER BY IFNULL(MacroFolder_ID, 0), SortOrder, Macro_ID"));
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    return list;
}

QList<MacroTreeStore::Macro> MacroTreeStore::macroNamesByName() const
{
    QList<Macro> list;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral(
        "SELECT Macro_ID, Macro, IFNULL(MacroFolder_ID, 0) FROM Macros ORDER BY Macro COLLATE NOCASE"));
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toLongLong()});
    return list;
}

std::optional<MacroTreeStore::Folder> MacroTreeStore::newFolder(qint64 parentId)
{
    m_error.clear();
    // The loop stops at the first name that no folder has, case ignored. With "new Folder " and
    // "new Folder 1" taken, the new folder is "new Folder 2". The check and the insert here are
    // separate statements, not one transaction.
    QString name = NewFolderName;
    for (int counter = 1; nameTaken(QStringLiteral("MacroFolders"), QStringLiteral("MacroFolder"),
                                    QStringLiteral("MacroFolder_ID"), name, -1);
         ++counter)
        name = NewFolderName + QString::number(counter);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO MacroFolders (MacroFolder, Parent_ID) VALUES (?, ?)"));
    q.addBindValue(name);
    q.addBindValue(parentId);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return std::nullopt;
    }
    // The key comes from the insert, and the name returned is the one stored.
    return Folder{q.lastInsertId().toLongLong(), name, parentId};
}

std::optional<MacroTreeStore::Macro> MacroTreeStore::newMacro(qint64 folderId)
{
    // Filled inside the lambda through the reference capture, and returned only when the
    // transaction committed.
    Macro macro;
    // The name search, the insert and the SortOrder update share one transaction, so a failed
    // update leaves no half-made macro behind.
    const Outcome outcome = inTransaction([&] {
        QString name = NewMacroName;
        for (int counter = 1; nameTaken(QStringLiteral("Macros"), QStringLiteral("Macro"),
                                        QStringLiteral("Macro_ID"), name, -1);
             ++counter)
            name = NewMacroName + QString::number(counter);
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO Macros (Macro, MacroFolder_ID) VALUES (?, ?)"));
        q.addBindValue(name);
        q.addBindValue(folderId);
        if (!q.exec()) {
            m_error = q.lastError().text();
            return Outcome::Failed;
        }
        macro = Macro{q.lastInsertId().toLongLong(), name, folderId};
        // A new macro sorts by its own key: after every macro made before it.
        return exec(QStringLiteral("UPDATE Macros SET SortOrder = Macro_ID WHERE Macro_ID = ?"), {macro.id})
                   ? Outcome::Done
                   : Outcome::Failed;
    });
    if (outcome != Outcome::Done)
        return std::nullopt;
    return macro;
}

MacroTreeStore::Outcome MacroTreeStore::renameFolder(qint64 id, const QString &name)
{
    return inTransaction([&] {
        // The folder's own row is excused, so a rename to its current name in another case goes
        // through.
        if (nameTaken(QStringLiteral("MacroFolders"), QStringLiteral("MacroFolder"),
                      QStringLiteral("MacroFolder_ID"), name, id))
            return Outcome::Duplicate;
        return exec(QStringLiteral("UPDATE MacroFolders SET MacroFolder = ? WHERE MacroFolder_ID = ?"),
                    {name, id})
                   ? Outcome::Done
                   : Outcome::Failed;
    });
}

MacroTreeStore::Outcome MacroTreeStore::renameMacro(qint64 id, const QString &name)
{
    return inTransaction([&] {
        if (nameTaken(QStringLiteral("Macros"), QStringLiteral("Macro"), QStringLiteral("Macro_ID"), name,
                      id))
            return Outcome::Duplicate;
        QSqlQuery q(m_db);
        // The old name has to be read before the update below overwrites it; it is the text the
        // references are matched against.
        q.prepare(QStringLiteral("SELECT Macro FROM Macros WHERE Macro_ID = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next()) {
            m_error = QStringLiteral("the macro is gone");
            return Outcome::Failed;
        }
        const QString old = q.value(0).toString();
        if (!exec(QStringLiteral("UPDATE Macros SET Macro = ? WHERE Macro_ID = ?"), {name, id}))
            return Outcome::Failed;
        // Other macros' lines name this macro by text in these four columns. Each column is
        // rewritten wherever it equals the old name in any case. One failing statement rolls back
        // the rename along with every update before it.
        for (const char *column : {"SubMacro", "CancelMacro", "EnableMacro", "DisableMacro"}) {
            if (!exec(QStringLiteral("UPDATE MacrosDetails SET %1 = ? WHERE %1 = ? COLLATE NOCASE")
                          .arg(QString::fromLatin1(column)),
                      {name, old}))
                return Outcome::Failed;
        }
        if (!exec(QStringLiteral(
                      "UPDATE RollcallActions SET MacrotoRun = ? WHERE MacrotoRun = ? COLLATE NOCASE"),
                  {name, old}))
            return Outcome::Failed;
        // This is the last reference table; the transaction commits only when every statement
        // before it succeeded too.
        return exec(QStringLiteral("UPDATE ScheduleWorkspace SET Macro = ? WHERE Macro = ? COLLATE NOCASE"),
                    {name, old})
                   ? Outcome::Done
                   : Outcome::Failed;
    });
}

MacroTreeStore::Outcome MacroTreeStore::deleteFolder(qint64 id)
{
    return inTransaction([&] {
        QSqlQuery q(m_db);
        // One query adds the folder's child folders to the macros filed in it, and any count above
        // 0 is NotEmpty. Example: two subfolders and no macros give 2, so nothing is deleted.
        q.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM MacroFolders WHERE Parent_ID = ?)"
                                 " + (SELECT COUNT(*) FROM Macros WHERE MacroFolder_ID = ?)"));
        q.addBindValue(id);
        q.addBindValue(id);
        if (!q.exec() || !q.next()) {
            m_error = q.lastError().text();
            return Outcome::Failed;
        }
        if (q.value(0).toInt() > 0)
            return Outcome::NotEmpty;
        return exec(QStringLiteral("DELETE FROM MacroFolders WHERE MacroFolder_ID = ?"), {id})
                   ? Outcome::Done
                   : Outcome::Failed;
    });
}

MacroTreeStore::Outcome MacroTreeStore::deleteMacro(qint64 id)
{
    return inTransaction([&] {
        // The Corvessa and WAVfiles rows are found through the macro's lines, so they are deleted
        // before the lines are; deleting MacrosDetails first would leave nothing to find them by.
        // The && chain stops at the first failing statement, and the transaction undoes the ones
        // before it.
        const bool ok = exec(QStringLiteral("DELETE FROM Corvessa WHERE Corvessa_ID IN"
                                            " (SELECT Corvessa_ID FROM MacrosDetails WHERE Macro_ID = ?)"),
                             {id}) &&
                        exec(QStringLiteral("DELETE FROM WAVfiles WHERE WAVfile_ID IN"
                                            " (SELECT WAVfile_ID FROM MacrosDetails WHERE Macro_ID = ?)"),
                             {id}) &&
                        exec(QStringLiteral("DELETE FROM MacrosDetails WHERE Macro_ID = ?"), {id}) &&
                        exec(QStringLiteral("DELETE FROM Macros WHERE Macro_ID = ?"), {id});
        return ok ? Outcome::Done : Outcome::Failed;
    });
}

MacroTreeStore::Outcome MacroTreeStore::moveFolder(qint64 id, qint64 parentId)
{
    return inTransaction([&] {
        // Walk up from the new parent: meeting the folder itself means its own sub-tree.
        qint64 at = parentId;
        // The guard caps the walk at 100000 steps, so parent links that loop without reaching the
        // folder cannot hang it. A parent with no row ends the walk, and the move goes ahead.
        // Example: moving folder 3 under 9, where 9's parent is 5 and 5's parent is 3, meets 3 and
        // is Refused.
        for (int guard = 0; at != 0 && guard < 100000; ++guard) {
            if (at == id)
                return Outcome::Refused;
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("SELECT Parent_ID FROM MacroFolders WHERE MacroFolder_ID = ?"));
            q.addBindValue(at);
            if (!q.exec() || !q.next())
                break;
            at = q.value(0).toLongLong();
        }
        return exec(QStringLiteral("UPDATE MacroFolders SET Parent_ID = ? WHERE MacroFolder_ID = ?"),
                    {parentId, id})
                   ? Outcome::Done
                   : Outcome::Failed;
    });
}

MacroTreeStore::Outcome MacroTreeStore::moveMacroToFolder(qint64 id, qint64 folderId)
{
    return inTransaction([&] {
        return exec(QStringLiteral("UPDATE Macros SET MacroFolder_ID = ? WHERE Macro_ID = ?"), {folderId, id})
                   ? Outcome::Done
                   : Outcome::Failed;
    });
}

MacroTreeStore::Outcome MacroTreeStore::moveMacroBefore(qint64 id, qint64 targetId)
{
    return inTransaction([&] {
        QSqlQuery q(m_db);
        // Reads the target's place and folder. A target with no SortOrder uses its key as its
        // place. The EXISTS clause empties the result when the macro being moved is gone, so a
        // missing row on either side stops the move.
        q.prepare(QStringLiteral("SELECT IFNULL(SortOrder, Macro_ID), IFNULL(MacroFolder_ID, 0) FROM Macros"
                                 " WHERE Macro_ID = ? AND EXISTS (SELECT 1 FROM Macros WHERE Macro_ID = ?)"));
        q.addBindValue(targetId);
        q.addBindValue(id);
        if (!q.exec() || !q.next()) {
            m_error = QStringLiteral("the macro or the one it was dropped on is gone");
            return Outcome::Failed;
        }
        const qint64 place = q.value(0).toLongLong();
        const qint64 folder = q.value(1).toLongLong();
        // The shift covers SortOrder values in every folder and frees the target's place; the
        // moved macro then takes it. Example: a target at 7 with later macros at 8 and 9 becomes
        // 8, those become 9 and 10, and the moved macro gets 7.
        const bool ok =
            exec(QStringLiteral("UPDATE Macros SET SortOrder = SortOrder + 1 WHERE SortOrder >= ?"),
                 {place}) &&
            exec(QStringLiteral("UPDATE Macros SET SortOrder = ?, MacroFolder_ID = ? WHERE Macro_ID = ?"),
                 {place, folder, id});
        return ok ? Outcome::Done : Outcome::Failed;
    });
}

std::optional<QString> MacroTreeStore::folderDescription(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Description FROM MacroFolders WHERE MacroFolder_ID = ?"));
    q.addBindValue(id);
    // nullopt only when the row is missing or the query fails; a NULL Description comes back as an
    // empty string.
    if (q.exec() && q.next())
        return q.value(0).toString();
    return std::nullopt;
}

std::optional<QString> MacroTreeStore::macroDescription(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Description FROM Macros WHERE Macro_ID = ?"));
    q.addBindValue(id);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return std::nullopt;
}

// These setters run outside any transaction. An update that matches no row still succeeds and
// changes nothing.
bool MacroTreeStore::setFolderDescription(qint64 id, const QString &text)
{
    return exec(QStringLiteral("UPDATE MacroFolders SET Description = ? WHERE MacroFolder_ID = ?"),
                {text, id});
}

bool MacroTreeStore::setMacroDescription(qint64 id, const QString &text)
{
    return exec(QStringLiteral("UPDATE Macros SET Description = ? WHERE Macro_ID = ?"), {text, id});
}

bool MacroTreeStore::setLineDescription(qint64 macroDetailsId, const QString &text)
{
    return exec(QStringLiteral("UPDATE MacrosDetails SET Description = ? WHERE MacroDetails_ID = ?"),
                {text, macroDetailsId});
}
