/*
 * Runs the start-up care of both site databases: compacting the live file, keeping one backup per
 * weekday name, and restoring a missing or damaged file from the newest usable backup or a blank
 * template. CompactAndBackupDatabases builds one Pass per database, cleans up leftover compacted
 * copies in prepare, then sends each Pass through maintain, which picks compactPresent or
 * restoreMissing. Damage found while compacting goes to replaceDamaged, which searches backups
 * with findBackup and falls back to copyTemplate. A KeepBackupsMark beside the live file records
 * doubt about it, so that keepsGoodBackup can stop good older backups being overwritten. Findings
 * for the operator collect in the Result, and debug lines go to the optional sink.
 */
#include "databasemaintenance.h"

#include "clock.h"
#include "configschema.h"
#include "databasefile.h"
#include "databasetemplate.h"
#include "datetext.h"
#include "keepbackupsmark.h"
#include "monitorlogschema.h"
#include "sitefolder.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// The names and debug lines of one database's pass. %1 stands for a weekday name or a failure
// number, %2 for a failure number after a weekday name.
struct DatabaseMaintenance::Pass
{
    Database database;
    QString liveName;
    QString compactName;
    QString backupStem;
    QString templateName;
    QString title; // how the operator's warnings name the file

    // The debug lines below are filled by aggregate initialization in declaration order in
    // CompactAndBackupDatabases, so adding, removing or reordering a field shifts every string
    // after it into the wrong role. The read-only report also takes the first word of exists as
    // the file's name.
    QString exists;
    QString compacted;
    QString deletedLive;
    QString backupNotFound;
    QString backupDeleted;
    QString renamed;
    QString copied;
    QString compactErrors;
    QString deletedBad;
    QString couldNotDeleteBad;
    QString restoredBackup;
    QString couldNotRestore;
    QString anotherError;
    QString missing;
    QString blankFailed;
    QString fatalFirstLine;
    QString locked;
    QString kept;
    QString keptBackup;
    QStringList tables; // what every database of this kind holds: its template's tables
};

namespace {

// Debug lines shared by both passes, because their text names no database.
const QString RolledBack = QStringLiteral("Successfully Rolled back to a previous backup!");
const QString BackupsNoGood =
    QStringLiteral("#### #### Previous backups no good. Copying a blank template database... ");
const QString BlankCopied = QStringLiteral("Blank Database successfully copied... ");
// Joined to the pass's fatalFirstLine with CRLF to form the critical message when neither a backup
// nor a template can be put in place.
const QString FatalSecondLine =
    QStringLiteral("Unfortunately Vantorel can not continue loading. You will need to "
                   "check if Vantorel has been properly installed?");

// The default template maker: it writes the configuration schema for Configuration and the
// monitor-log schema for any other database. The error text of DatabaseTemplate::create is
// dropped, and only its success counts.
DatabaseMaintenance::TemplateMaker schemaTemplates()
{
    return [](DatabaseMaintenance::Database database, const QString &path) {
        QString error;
        return DatabaseTemplate::create(database == DatabaseMaintenance::Database::Configuration
                                            ? ConfigSchema::definition()
                                            : MonitorLogSchema::definition(),
                                        path, &error);
    };
}

// The tables a blank template creates: every database of that kind has held them from its start,
// whatever the upgrade added later.
QStringList templateTables(const SchemaDefinition &schema)
{
    QStringList names;
    // Upgrade-added tables are left out because checkUsable requires every listed table, and
    // including them would reject good backups made before the upgrade.
    for (const SchemaDefinition::Table &table : schema.tables) {
        if (!table.addedByUpgrade)
            names << table.name;
    }
    return names;
}

} // namespace

// The debug sink may be empty; line then writes nothing.
DatabaseMaintenance::DatabaseMaintenance(DebugSink debug)
    : m_debug(std::move(debug)), m_templateMaker(schemaTemplates())
{
}

void DatabaseMaintenance::setTemplateMaker(TemplateMaker maker)
{
    // An empty maker restores the schema-based default, so m_templateMaker is never empty when
    // copyTemplate calls it.
    m_templateMaker = maker ? std::move(maker) : schemaTemplates();
}

DatabaseMaintenance::Result DatabaseMaintenance::CompactAndBackupDatabases()
{
    // Built once on the first call, including its table list from the schema, and shared by every
    // later call.
    static const Pass configuration{
        Database::Configuration,
        QStringLiteral("vantorel.db"),
        QStringLiteral("Compact_Vantorel.db"),
        QStringLiteral("Backup_Vantorel"),
        QStringLiteral("Newvantorel.db"),
        QStringLiteral("The configuration database master/vantorel.db"),
        QStringLiteral("Vantorel.db exists "),
        QStringLiteral("Vantorel.db was compacted successfully to Compact_Vantorel.db "),
        QStringLiteral("Deleted Vantorel.db "),
        QStringLiteral("### Could not delete Backup_vantorel%1.db   it was not found"),
        QStringLiteral("Deleted Backup_Vantorel%1.db"),
        QStringLiteral("Compact_Vantorel.db was renamed as Vantorel.db "),
        QStringLiteral("Vantorel.db was copied to Backup_Vantorel%1.db"),
        QStringLiteral("#### There were errors during compaction of vantorel.db "),
        QStringLiteral("Deleted bad copy of vantorel.db "),
        QStringLiteral("#### Could not delete bad copy of vantorel.db   error %1"),
        QStringLiteral("Successfully copied Backup_vantorel%1.db back to vantorel.db "),
        QStringLiteral("#### Could not copy Backup_vantorel%1.db back to vantorel.db error %2"),
        QStringLiteral("#### #### Another error %1 has occurred! Copy a Newvantorel.db instead... "),
        QStringLiteral("#### #### No Vantorel.db was found! Reverting to a previous backup instead... "),
        QStringLiteral(
            "#### #### Could not copy in a blank database. Vantorel will not start successfully... "),
        QStringLiteral(
            "Vantorel could not locate the Master Database, backup databases or the blank template "
            "database with which to open."),
        QStringLiteral(
            "#### Vantorel.db is held by another program. It was left as it is: not compacted, not "
            "backed up "),
        QStringLiteral("#### Vantorel.db passed its check and was kept as it is. No backup was made "),
        QStringLiteral("#### Backup_Vantorel%1.db is a good backup and was kept: Vantorel.db is not known to be "
                       "good (vantorel.db.keep-backups) "),
        templateTables(ConfigSchema::definition()),
    };
    static const Pass monitorLog{
        Database::MonitorLog,
        QStringLiteral("monitorlog.db"),
        QStringLiteral("Compact_MonitorLog.db"),
        QStringLiteral("Backup_MonitorLog"),
        QStringLiteral("NewMonitorLog.db"),
        QStringLiteral("The monitor-log database master/monitorlog.db"),
        QStringLiteral("MonitorLog.db exists "),
        QStringLiteral("MonitorLog.db was compacted successfully to Compact_MonitorLog.db "),
        QStringLiteral("Deleted MonitorLog.db "),
        QStringLiteral("### Could not delete Backup_MonitorLog%1.db   it was not found"),
        QStringLiteral("Deleted Backup_MonitorLog%1.db"),
        QStringLiteral("Compact_MonitorLog.db was renamed as MonitorLog.db "),
        QStringLiteral("MonitorLog.db was copied to Backup_MonitorLog%1.db"),
        QStringLiteral("#### There were errors during compaction of MonitorLog.db "),
        QStringLiteral("Deleted bad copy of MonitorLog.db "),
        QStringLiteral("#### Could not delete bad copy of MonitorLog.db   error %1"),
        QStringLiteral("Successfully copied Backup_MonitorLog%1.db back to MonitorLog.db "),
        QStringLiteral("#### Could not copy Backup_MonitorLog%1.db back to MonitorLog.db error %2"),
        QStringLiteral("#### #### Another error %1 has occurred! Copy a NewMonitorLog.db instead... "),
        QStringLiteral("#### #### No MonitorLog.db was found! Reverting to a previous backup instead... "),
        QStringLiteral("#### #### Could not copy in a blank Logging database. Vantorel will not start "
                       "successfully... "),
        QStringLiteral("Vantorel could not locate the Master Logging Database, backup databases or the blank "
                       "template database with which to open."),
        QStringLiteral(
            "#### MonitorLog.db is held by another program. It was left as it is: not compacted, not "
            "backed up "),
        QStringLiteral("#### MonitorLog.db passed its check and was kept as it is. No backup was made "),
        QStringLiteral("#### Backup_MonitorLog%1.db is a good backup and was kept: MonitorLog.db is not known "
                       "to be good (monitorlog.db.keep-backups) "),
        templateTables(MonitorLogSchema::definition()),
    };

    Result result;
    // A site on which no client has started yet is not missing anything: neither database nor any
    // backup of them, or a configuration made before the first start (by vantorel-demosite, or
    // copied in from another PC) with no backup and no monitor log yet.
    const bool newConfiguration = !anyFileOf(configuration);
    // A configuration backup shows that a client has run here before, so an absent monitor log
    // then counts as missing and gets a warning instead of being created silently.
    const bool newMonitorLog = !anyFileOf(monitorLog) && !anyBackupOf(configuration);
    prepare();
    // The configuration is only "created" when the monitor log is new too. A fatal configuration
    // pass ends the run before the monitor log is touched.
    if (!maintain(configuration, newConfiguration && newMonitorLog, &result))
        return result;
    line(QStringLiteral(" "));
    line(QStringLiteral("...now do same for MonitorLog.db"));
    letEventsRun();
    // created needs both a non-fatal pass and a new monitor log. A new monitor log has no live
    // file, so maintain must have gone through restoreMissing with newSite set and returned true
    // after copying the template.
    const bool created = maintain(monitorLog, newMonitorLog, &result) && newMonitorLog;
    letEventsRun();
    if (created && newConfiguration) {
        result.created = QStringLiteral("A new site was created in %1: master/vantorel.db and "
                                        "master/monitorlog.db are new, blank databases.")
                             .arg(SiteFolder::root());
    } else if (created) {
        // This is the case where the configuration existed but had no backup, for example one made
        // before the first start.
        result.created = QStringLiteral("A new site was created in %1: master/monitorlog.db is a new, blank "
                                        "database beside the master/vantorel.db it was given.")
                             .arg(SiteFolder::root());
    }
    return result;
}

QString DatabaseMaintenance::weekdayName(const QDate &date)
{
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // dayOfWeek gives 1 for Monday to 7 for Sunday, so adding 6 modulo 7 indexes from 0. For
    // example, Sunday gives 7, then 13 % 7 = 6, which is "Sun". The table is fixed Latin text, so
    // backup names never depend on the locale.
    return QString::fromLatin1(names[(date.dayOfWeek() + 6) % 7]);
}

void DatabaseMaintenance::prepare()
{
    letEventsRun();
    line(QStringLiteral("Compact And Repair Routine Starts -->"));
    const QString master = SiteFolder::path(QStringLiteral("master"));
    // The folder line is written only when the folder was absent and mkpath succeeded.
    if (!QFileInfo::exists(master) && QDir().mkpath(master))
        line(QStringLiteral("Create \\Master Folder"));

    // Leftover compacted copies are removed first because DatabaseFile::compact requires its
    // target not to exist. FileNotFound counts as success here.
    int code = DatabaseFile::remove(SiteFolder::path(QStringLiteral("master/Compact_Vantorel.db")));
    line(code == DatabaseFile::None || code == DatabaseFile::FileNotFound
             ? QStringLiteral("Deleted Compact_vantorel (or it did not exist)")
             : QStringLiteral("### Failed to delete Compact_vantorel  Error%1").arg(code));
    code = DatabaseFile::remove(SiteFolder::path(QStringLiteral("master/Compact_MonitorLog.db")));
    line(code == DatabaseFile::None || code == DatabaseFile::FileNotFound
             ? QStringLiteral("Deleted Compact_Monitorlog (or it did not exist)")
             : QStringLiteral("### Failed to delete Compact_Monitorlog  Error%1").arg(code));
    letEventsRun();
}

bool DatabaseMaintenance::maintain(const Pass &pass, bool newSite, Result *result)
{
    // Only existence is tested here: a present but damaged file is found by the compaction check
    // and handled in compactPresent.
    if (QFileInfo::exists(livePath(pass))) {
        compactPresent(pass, result);
        return true;
    }
    // A database that had to be restored is neither compacted nor backed up during this start.
    return restoreMissing(pass, newSite, result);
}

void DatabaseMaintenance::compactPresent(const Pass &pass, Result *result)
{
    const QString live = livePath(pass);
    const QString compact = SiteFolder::path(QStringLiteral("master/") + pass.compactName);
    line(pass.exists);
    // compact leaves live unchanged; its health tells the switch below why a failed compaction
    // failed.
    const DatabaseFile::Compaction compaction = DatabaseFile::compact(live, compact);

    if (compaction.failure == DatabaseFile::None) {
        const QString today = weekdayName(Clock::today());
        const QString backup = backupPath(pass, 0);
        line(pass.compacted);
        line(pass.deletedLive);
        // The decision is made on the compacted copy before it replaces live, so the doubt note
        // can be written from the very file that becomes live.
        const bool keep = keepsGoodBackup(pass, compact, result);
        // Today's backup is replaced in one step by the copy below rather than deleted first,
        // so that a failed copy leaves the earlier backup of the day in place.
        if (!keep)
            line((QFileInfo::exists(backup) ? pass.backupDeleted : pass.backupNotFound).arg(today));
        // The compacted copy becomes the live file whether or not today's backup is kept.
        DatabaseFile::renameOver(compact, live);
        line(pass.renamed);
        if (keep) {
            line(pass.keptBackup.arg(today));
            return;
        }
        SiteFolder::backupDir();
        // Today's backup, which bears today's weekday name, is overwritten in one step by a copy
        // of the new live file.
        const bool copied = DatabaseFile::replaceWithCopy(live, backup) == DatabaseFile::None;
        line(pass.copied.arg(today));
        // Each doubtful backup written adds today's name to the note. When keptBackups counts no
        // usable backup whose name is unwritten, all seven names hold doubtful copies and the note
        // is cleared.
        KeepBackupsMark mark(live);
        if (copied && mark.isSet()) {
            mark.addWritten(today);
            // Once no good backup from before is left to keep, the note has done its work.
            if (keptBackups(pass, mark) == 0)
                mark.clear();
        }
        return;
    }
    // Reached only when the compaction failed, so the live file has not been replaced.
    switch (compaction.health) {
    case DatabaseFile::Health::Locked:
        // Another program has the file open: copying a backup over it would pull the file from
        // under that program. It is reported and left for the next start.
        line(pass.locked);
        result->notices << QStringLiteral("%1 is held by another program: it was neither compacted nor "
                                          "backed up at this start.")
                               .arg(pass.title);
        return;
    case DatabaseFile::Health::ReadOnly:
        // Read-only is no damage: the file stays exactly as it is, and the operator hears why.
        line(QStringLiteral("#### %1 is read-only. It was left as it is: not compacted, not backed up ")
                 .arg(pass.exists.trimmed().section(QLatin1Char(' '), 0, 0)));
        // The operator notice names both the file's title and its full path, so the permissions
        // can be fixed.
        result->notices << QStringLiteral("%1 (%2) is read-only: it was neither compacted nor backed up at "
                                          "this start. Make it writable for the user who runs Vantorel.")
                               .arg(pass.title, live);
        return;
    case DatabaseFile::Health::Damaged:
        replaceDamaged(pass, result);
        return;
    // For example, the target could not be written, yet the database opened exclusively and passed
    // its check.
    case DatabaseFile::Health::Sound:
        // The file is sound; only the compaction could not be written. It stays in place.
        line(pass.compactErrors);
        line(pass.kept);
        return;
    }
}

void DatabaseMaintenance::replaceDamaged(const Pass &pass, Result *result)
{
    const QString live = livePath(pass);
    line(pass.compactErrors);
    // The damaged file goes when its replacement is renamed over it, never before.
    int code = DatabaseFile::folderWritable(live) ? DatabaseFile::None : DatabaseFile::PermissionDenied;
    line(code == DatabaseFile::None ? pass.deletedBad : pass.couldNotDeleteBad.arg(code));

    QStringList skipped;
    const int daysBack = findBackup(pass, &code, &skipped);
    // When no backup is usable, daysBack is 8, which gives yesterday's name again; it then appears
    // only in the couldNotRestore debug line.
    const QString day = weekdayName(Clock::today().addDays(-daysBack));
    QString made;
    if (daysBack <= 7) {
        made = madeOn(backupPath(pass, daysBack));
        // The time is read before the copy, from the backup itself, so the warning shows when the
        // backup was made.
        code = DatabaseFile::replaceWithCopy(backupPath(pass, daysBack), live);
        if (code != DatabaseFile::None)
            skipped << skippedBackup(backupPath(pass, daysBack), code);
    }
    // code holds either the copy's result or, when daysBack is 8, findBackup's last failure, which
    // is never None because the loop breaks on None.
    if (code == DatabaseFile::None) {
        KeepBackupsMark(live).clear(); // a good backup is back: nothing is in doubt
        line(pass.restoredBackup.arg(day));
        result->replacements << QStringLiteral("%1 could not be used and was replaced by its backup %2%3.db, "
                                               "made on %4.%5")
                                    .arg(pass.title, pass.backupStem, day, made, skippedText(skipped));
        return;
    }
    line(pass.couldNotRestore.arg(day).arg(code));
    const int templateCode = copyTemplate(pass);
    // The debug line shows the template's failure if it had one, otherwise the earlier backup
    // failure that led here.
    line(pass.anotherError.arg(templateCode != DatabaseFile::None ? templateCode : code));
    // If the template also fails, no replacement is recorded and the pass does not turn fatal; the
    // live file stays as it was.
    if (templateCode == DatabaseFile::None) {
        markRebuilt(pass);
        result->replacements << QStringLiteral(
                                    "%1 could not be used and no backup could be; it was replaced by "
                                    "a blank database.%2")
                                    .arg(pass.title, skippedText(skipped));
    }
}

bool DatabaseMaintenance::restoreMissing(const Pass &pass, bool newSite, Result *result)
{
    const QString live = livePath(pass);
    line(pass.missing);
    int failure = DatabaseFile::None;
    QStringList skipped;
    // failure is overwritten by findBackup, so its starting value only matters if that changes.
    const int daysBack = findBackup(pass, &failure, &skipped);
    // A backup that cannot be copied in counts as no backup: the template is tried next.
    if (daysBack <= 7) {
        const QString backup = backupPath(pass, daysBack);
        const QString made = madeOn(backup);
        // A backup that passed checkUsable can still fail here, for example when it cannot be
        // copied.
        failure = DatabaseFile::replaceWithCopy(backup, live);
        if (failure == DatabaseFile::None) {
            KeepBackupsMark(live).clear();
            line(RolledBack);
            result->replacements << QStringLiteral("%1 was missing and was restored from its backup %2%3.db, "
                                                   "made on %4.%5")
                                        .arg(pass.title, pass.backupStem,
                                             weekdayName(Clock::today().addDays(-daysBack)), made,
                                             skippedText(skipped));
            return true;
        }
        skipped << skippedBackup(backup, failure);
    }
    line(BackupsNoGood);
    // A template written by the maker is copied in the same way as a backup, so the folder and
    // rename rules are the same.
    if (copyTemplate(pass) == DatabaseFile::None) {
        line(BlankCopied);
        if (newSite)
            return true; // created, not missing: the caller tells it once for the site
        // The blank file is marked so that its backups do not replace good older ones in the
        // following days.
        markRebuilt(pass);
        result->replacements << QStringLiteral("%1 was missing and no backup could be used; a blank database "
                                               "was put in its place.%2")
                                    .arg(pass.title, skippedText(skipped));
        return true;
    }
    line(pass.blankFailed);
    result->fatal = true;
    // fatal stops CompactAndBackupDatabases before the next pass.
    result->fatalMessage = pass.fatalFirstLine + QStringLiteral("\r\n") + FatalSecondLine;
    return false;
}

int DatabaseMaintenance::findBackup(const Pass &pass, int *failure, QStringList *skipped) const
{
    // The search starts at yesterday because today's name has not been written yet during this
    // start. Seven days back bears today's name again and is tried last.
    int daysBack = 1;
    for (; daysBack <= 7; ++daysBack) {
        const QString backup = backupPath(pass, daysBack);
        *failure = DatabaseFile::checkUsable(backup, pass.tables);
        if (*failure == DatabaseFile::None)
            break;
        // Absent backups are expected on a young site, so only files that exist but fail are
        // reported.
        if (*failure != DatabaseFile::FileNotFound)
            *skipped << skippedBackup(backup, *failure);
    }
    return daysBack;
}

QString DatabaseMaintenance::skippedBackup(const QString &path, int failure)
{
    QString why;
    // Any failure number except these two, including one from a failed copy in the callers, falls
    // to the numbered default text.
    switch (failure) {
    case DatabaseFile::NotADatabase:
        why = QStringLiteral("damaged, or not a database of this system");
        break;
    case DatabaseFile::InUse:
        why = QStringLiteral("held by another program");
        break;
    default:
        why = QStringLiteral("could not be read or copied, error %1").arg(failure);
        break;
    }
    // Only the file name is shown, for example "Backup_MonitorLogWed.db (damaged, or not a
    // database of this system)".
    return QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), why);
}

QString DatabaseMaintenance::skippedText(const QStringList &skipped)
{
    // The leading space and final period let the result be appended directly after a sentence. For
    // example, two entries give " Skipped: A (x), B (y).".
    return skipped.isEmpty() ? QString()
                             : QStringLiteral(" Skipped: %1.").arg(skipped.join(QStringLiteral(", ")));
}

QString DatabaseMaintenance::madeOn(const QString &backup)
{
    // Restored after a note kept the backups, it may be weeks old: the operator must see how old.
    return DateText::dateTime(QFileInfo(backup).lastModified());
}

int DatabaseMaintenance::copyTemplate(const Pass &pass)
{
    // The template is built in a temporary folder, which is removed with its contents when this
    // method returns, after the copy into master.
    QTemporaryDir folder;
    const QString made = folder.filePath(pass.templateName);
    // A folder that cannot be made, a maker that fails, or a maker that reports success without
    // writing the file are all reported as FileNotFound.
    if (!folder.isValid() || !m_templateMaker(pass.database, made) || !QFileInfo::exists(made))
        return DatabaseFile::FileNotFound;
    return DatabaseFile::replaceWithCopy(made, livePath(pass));
}

void DatabaseMaintenance::markRebuilt(const Pass &pass)
{
    // Also without any backup now: the operator may put one back by hand before the next start.
    KeepBackupsMark(livePath(pass))
        .set(QStringLiteral("%1 was rebuilt from the blank template on %2.")
                 .arg(pass.title, DateText::dateTime(Clock::now())));
}

bool DatabaseMaintenance::keepsGoodBackup(const Pass &pass, const QString &candidate, Result *result)
{
    KeepBackupsMark mark(livePath(pass));
    // The tables are checked on the compacted candidate. Lacking tables are noted only if no note
    // exists yet, so an earlier reason is not overwritten.
    const QStringList lacking = DatabaseFile::missingTables(candidate, pass.tables);
    if (!lacking.isEmpty() && !mark.isSet()) {
        // Put here by hand, or by a program that took any database for a backup: once the client
        // has added its tables it looks like a configuration, so the doubt is written down now.
        const QString which = lacking.size() == 1
                                  ? lacking.first()
                                  : QStringLiteral("%1 and %2 more").arg(lacking.first()).arg(lacking.size() - 1);
        mark.set(QStringLiteral("%1 was found on %2 not to be a database of this system: it lacks the "
                                "table %3.")
                     .arg(pass.title, DateText::dateTime(Clock::now()), which));
    }
    // Without a note, the live file is trusted and today's backup is replaced as usual.
    if (!mark.isSet())
        return false;
    const QString today = weekdayName(Clock::today());
    // If today's name was already written after the doubt began, that backup is itself doubtful.
    // An unusable backup is not worth keeping either. In both cases the backup is replaced.
    if (mark.written().contains(today) ||
        DatabaseFile::checkUsable(backupPath(pass, 0), pass.tables) != DatabaseFile::None)
        return false;
    // The notice gives today's backup path, the reason stored in the note, and the note's own
    // path, so the operator knows which file to delete to end the keeping.
    result->notices << QStringLiteral("%1 was kept as it is and not replaced by today's backup: %2 Delete %3 "
                                      "once the database is right again, and the daily backup replaces it "
                                      "as before.")
                           .arg(backupPath(pass, 0), mark.reason(), mark.path());
    return true;
}

int DatabaseMaintenance::keptBackups(const Pass &pass, const KeepBackupsMark &mark) const
{
    // Names in written hold backups made while in doubt. Every other name that passes checkUsable
    // is a good backup from before the doubt.
    const QStringList written = mark.written();
    int kept = 0;
    // Days 0 to 6 cover each weekday name exactly once.
    for (int daysBack = 0; daysBack < 7; ++daysBack) {
        if (!written.contains(weekdayName(Clock::today().addDays(-daysBack))) &&
            DatabaseFile::checkUsable(backupPath(pass, daysBack), pass.tables) == DatabaseFile::None)
            ++kept;
    }
    return kept;
}

QString DatabaseMaintenance::livePath(const Pass &pass) const
{
    return SiteFolder::path(QStringLiteral("master/") + pass.liveName);
}

bool DatabaseMaintenance::anyFileOf(const Pass &pass) const
{
    return QFileInfo::exists(livePath(pass)) || anyBackupOf(pass);
}

bool DatabaseMaintenance::anyBackupOf(const Pass &pass) const
{
    // Days 0 to 6 cover all seven weekday names, so any backup of this database is found.
    for (int daysBack = 0; daysBack < 7; ++daysBack) {
        if (QFileInfo::exists(backupPath(pass, daysBack)))
            return true;
    }
    return false;
}

QString DatabaseMaintenance::backupPath(const Pass &pass, int daysBack) const
{
    // For example, the configuration pass on a Monday with daysBack 0 gives
    // SystemBackup/Backup_VantorelMon.db, and daysBack 7 gives the same path.
    return SiteFolder::path(QStringLiteral("SystemBackup/%1%2.db")
                                .arg(pass.backupStem, weekdayName(Clock::today().addDays(-daysBack))));
}

void DatabaseMaintenance::line(const QString &text)
{
    // An empty sink swallows the debug lines instead of failing.
    if (m_debug)
        m_debug(text);
}

void DatabaseMaintenance::letEventsRun()
{
    // processEvents needs an application object, so without one this step is skipped.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
