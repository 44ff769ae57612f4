#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class KeepBackupsMark;

// Start-up care of the two site databases (master/vantorel.db and master/monitorlog.db):
// compaction, one backup per weekday name, and restore from the newest usable backup or a
// blank template when a database is missing or damaged. Runs before the main window exists.
class DatabaseMaintenance
{
public:
    using DebugSink = std::function<void(const QString &line)>;

    enum class Database
    {
        Configuration,
        MonitorLog
    };
    // Writes the blank template of a database as a new file at path; true when it did.
    using TemplateMaker = std::function<bool(Database database, const QString &path)>;

    struct Result
    {
        bool fatal = false;       // neither a backup nor the template could be put in place
        QString fatalMessage;     // the text of the critical message box when fatal
        QStringList replacements; // one text per live file replaced by a backup or the template,
                                  // for a "Warning **" monitor line once the monitor exists
        QStringList notices;      // one text per live file left alone because another program
                                  // holds it (not compacted, not backed up), for a "Warning **" line
        QString created;          // on a new site (no database, no backup): the one line that says
                                  // it was created, in place of a warning per database
    };

    explicit DatabaseMaintenance(DebugSink debug);

    // Replaces the maker of the blank templates (by default made from the schemas in code).
    void setTemplateMaker(TemplateMaker maker);

    // Both databases, configuration first. Stops after the configuration pass when it is fatal.
    Result CompactAndBackupDatabases();

    // The weekday name a backup of that date bears: "Sun" to "Sat", whatever the language.
    static QString weekdayName(const class QDate &date);

private:
    struct Pass;

    void prepare();
    // Returns false when the pass is fatal. On a new site a database made from its template is
    // created, not missing: no warning is added for it.
    bool maintain(const Pass &pass, bool newSite, Result *result);
    void compactPresent(const Pass &pass, Result *result);
    void replaceDamaged(const Pass &pass, Result *result);
    bool restoreMissing(const Pass &pass, bool newSite, Result *result);
    // The first usable backup, trying yesterday's weekday name back to today's: 1..7 days back,
    // or 8 (the name of yesterday again) when none is usable; *failure is the last failure.
    // Each backup tried that exists but is not usable is added to *skipped, with why.
    int findBackup(const Pass &pass, int *failure, QStringList *skipped) const;
    // "Backup_VantorelTue.db (held by another program)": a backup passed over and why.
    static QString skippedBackup(const QString &path, int failure);
    // The sentence of a warning that names the backups passed over; empty when there were none.
    static QString skippedText(const QStringList &skipped);
    // When the backup at that path was made (its last change), as the monitor shows dates.
    static QString madeOn(const QString &backup);
    int copyTemplate(const Pass &pass);
    // The live file was just made from the template: it is noted as not known to be good, so that
    // its backups do not replace a good one.
    void markRebuilt(const Pass &pass);
    // Whether today's backup stays as it is instead of being replaced by the compacted candidate:
    // the live file is not known to be good and today's backup is a good one from before.
    bool keepsGoodBackup(const Pass &pass, const QString &candidate, Result *result);
    // Good backups from before the doubt that the note still keeps.
    int keptBackups(const Pass &pass, const KeepBackupsMark &mark) const;
    QString livePath(const Pass &pass) const;
    QString backupPath(const Pass &pass, int daysBack) const;
    // The live file or any backup of it exists.
    bool anyFileOf(const Pass &pass) const;
    bool anyBackupOf(const Pass &pass) const;
    void line(const QString &text);
    static void letEventsRun();

    DebugSink m_debug;
    TemplateMaker m_templateMaker;
};
