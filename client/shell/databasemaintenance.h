#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Start-up care of the two site databases (master/vantorel.db and master/monitorlog.db):
// compaction, one backup per weekday name, and restore from the newest usable backup or a
// blank template when a database is missing or damaged. Runs before the main window exists.
class DatabaseMaintenance
{
public:
    using DebugSink = std::function<void(const QString &line)>;

    struct Result
    {
        bool fatal = false;       // neither a backup nor the template could be put in place
        QString fatalMessage;     // the text of the critical message box when fatal
        QStringList replacements; // one text per live file replaced by a backup or the template,
                                  // for a "Warning **" monitor line once the monitor exists
    };

    explicit DatabaseMaintenance(DebugSink debug);

    // Both databases, configuration first. Stops after the configuration pass when it is fatal.
    Result CompactAndBackupDatabases();

private:
    DebugSink m_debug;
};
