#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// The rows behind the macro editor's tree of folders and macros (tables MacroFolders and
// Macros) and every change the tree makes to them. Each change that touches more than one row
// runs in one transaction. Rows are found by their keys, never by the text a node shows.
class MacroTreeStore
{
public:
    explicit MacroTreeStore(const QSqlDatabase &db) : m_db(db) {}

    struct Folder
    {
        qint64 id = 0;
        QString name;
        qint64 parentId = 0;
    };
    struct Macro
    {
        qint64 id = 0;
        QString name;
        qint64 folderId = 0;
    };

    // Folders in key order; macros by folder, then SortOrder.
    QList<Folder> folders() const;
    QList<Macro> macros() const;
    // Every macro name in alphabetical order, with its key.
    QList<Macro> macroNamesByName() const;

    // A new folder or macro with the default name ("new Folder ", "new Macro ", then with 1, 2,
    // ... behind it until the name is free). Nothing on failure (lastError() says why).
    std::optional<Folder> newFolder(qint64 parentId);
    std::optional<Macro> newMacro(qint64 folderId);

    enum class Outcome
    {
        Done,
        Duplicate,
        NotEmpty,
        Refused,
        Failed
    };
    Outcome renameFolder(qint64 id, const QString &name);
    // Renames the macro and, in the same transaction, every line of other macros that starts,
    // cancels, enables or disables it, the roll-call actions that run it and today's schedule
    // entries that name it (schedules,
    // triggers and buttons refer to the macro by its key and follow on their own).
    Outcome renameMacro(qint64 id, const QString &name);
    // A folder that still holds folders or macros is NotEmpty and stays.
    Outcome deleteFolder(qint64 id);
    // The macro with its lines and the rows they own.
    Outcome deleteMacro(qint64 id);
    // Into another folder (0: the top); a folder never moves into its own sub-tree (Refused).
    Outcome moveFolder(qint64 id, qint64 parentId);
    Outcome moveMacroToFolder(qint64 id, qint64 folderId);
    // Puts the macro in front of target: it takes target's place and folder, target and every
    // later macro move down one.
    Outcome moveMacroBefore(qint64 id, qint64 targetId);

    // Comments of a folder, a macro and a line; nothing when the row is missing.
    std::optional<QString> folderDescription(qint64 id) const;
    std::optional<QString> macroDescription(qint64 id) const;
    bool setFolderDescription(qint64 id, const QString &text);
    bool setMacroDescription(qint64 id, const QString &text);
    bool setLineDescription(qint64 macroDetailsId, const QString &text);

    QString lastError() const { return m_error; }

private:
    bool exec(const QString &sql, const QVariantList &values);
    bool nameTaken(const QString &table, const QString &column, const QString &keyColumn, const QString &name,
                   qint64 except) const;
    Outcome inTransaction(const std::function<Outcome()> &work);

    QSqlDatabase m_db;
    QString m_error;
};
