/*
 * Reloads the newest rows of the monitor log database into the monitor list at start-up. readRows
 * collects up to the requested number of EventLog rows, oldest first, and the database is closed
 * before any line is added. LoadMonitorHistory then adds each row with logging switched off,
 * reports progress through the optional callbacks, reports a read failure as an error line, and
 * marks the end of earlier sessions with three yellow lines.
 */
#include "monitorhistory.h"

#include "busywait.h"
#include "monitorlistviewform.h"
#include "monitorlogdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

const QString MonitorHistory::BoundaryText = QStringLiteral("Data above is from previous session(s)");

namespace {

struct StoredLine
{
    // The nine columns in the order of the SELECT below and of the MonitorAdditem arguments.
    QString cells[9];
};

QString text(const QSqlQuery &q, int column)
{
    const QVariant v = q.value(column);
    // A NULL column becomes an empty string instead of a converted null variant.
    return v.isNull() ? QString() : v.toString();
}

// Reads the rows to reload, oldest first. Returns false with the reason on a failure.
bool readRows(int rows, std::vector<StoredLine> *out, QString *error)
{
    if (!MonitorLogDatabase::open(error))
        return false;
    QSqlDatabase db = MonitorLogDatabase::db();

    QSqlQuery highest(db);
    if (!highest.exec(QStringLiteral("SELECT MAX(ID) FROM EventLog"))) {
        *error = highest.lastError().text();
        return false;
    }
    // On an empty table MAX gives NULL, which converts to 0, so the select below finds nothing.
    const qint64 maxId = highest.next() ? highest.value(0).toLongLong() : 0;

    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "SELECT Origin, Hexstring, Macro, TimeDateStamp, Comments, Area, Preset, Channel, ChannelLevel "
        "FROM EventLog WHERE ID > ? ORDER BY ID"));
    // Selects by ID, not by count: with MAX(ID) 1200 and rows 500 it takes IDs above 700, so gaps
    // in the IDs give fewer than 500 rows.
    query.addBindValue(maxId - rows);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    while (query.next()) {
        StoredLine line;
        for (int c = 0; c < 9; ++c)
            line.cells[c] = text(query, c);
        out->push_back(std::move(line));
    }
    return true;
}

} // namespace

void MonitorHistory::LoadMonitorHistory(MonitorListViewForm &monitor, int rows, const Progress &progress)
{
    const bool logging = monitor.loggingEnabled();
    // Switched off so that reloaded lines are not written back into the log; the previous state is
    // restored on both exits below.
    monitor.setLoggingEnabled(false);

    if (progress.show)
        progress.show(true);
    std::vector<StoredLine> lines;
    QString error;
    const bool read = readRows(rows, &lines, &error);
    // Closed whether or not reading succeeded, before the list is filled.
    MonitorLogDatabase::close();
    BusyWait::letEventsRun();

    int shownPercent = -1;
    const qsizetype count = qsizetype(lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString *c = lines[std::size_t(i)].cells;
        monitor.MonitorAdditem(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
        // Progress is reported only when the whole percent changes, at most 100 times; since i
        // stays below count the last value reported is 99.
        const int percent = int(i * 100 / count);
        if (percent != shownPercent && progress.set) {
            shownPercent = percent;
            progress.set(percent);
            BusyWait::letEventsRun(); // the splash shows how far the reload has come
        }
    }
    if (progress.show)
        progress.show(false);
    // Reported after the progress display is hidden; on a failure no rows were read, so the
    // boundary below is skipped as well.
    if (!read) {
        monitor.addEvent(QStringLiteral("ERROR ***"),
                         QStringLiteral("The monitor history could not be reloaded from %1: %2")
                             .arg(MonitorLogDatabase::path(), error.trimmed()));
    }

    // The boundary marks where earlier sessions end: without history there is none to mark.
    if (lines.empty()) {
        monitor.setLoggingEnabled(logging);
        return;
    }
    const QColor yellow(255, 255, 0);
    const QString none;
    // A blank line, the boundary text in the fifth column, then another blank line, each coloured
    // yellow as soon as it is added.
    monitor.MonitorAdditem(none, none, none, none, none, none, none, none, none);
    monitor.setLastLineBackground(yellow);
    monitor.MonitorAdditem(none, none, none, none, BoundaryText, none, none, none, none);
    monitor.setLastLineBackground(yellow);
    monitor.MonitorAdditem(none, none, none, none, none, none, none, none, none);
    monitor.setLastLineBackground(yellow);

    monitor.setLoggingEnabled(logging);
}
