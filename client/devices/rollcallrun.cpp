/*
 * Runs roll calls on a QTimer ticking every TickMs. RollCall reads a roll call's member devices,
 * creates its result file, appends one Row per member with a usable code and starts the timer.
 * Each tick asks the next pending row for its version through the sender and takes one try off it.
 * Response writes a reply into every matching row and its result file. When nothing is pending and
 * a full round of ticks has passed, RollcallActions runs the mail and macro of each roll call with
 * silent devices, and end clears all state and emits finished. Each callback is called only when
 * set.
 */
#include "rollcallrun.h"

#include "clock.h"
#include "macromonitorline.h"
#include "rollcallresultfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString &Warning = MonitorOrigin::Warning;
const QString &Error = MonitorOrigin::Error;
} // namespace

RollCallRun::RollCallRun(QObject *parent) : QObject(parent)
{
    m_timer.setObjectName(QStringLiteral("RollcallTimer"));
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &RollCallRun::RollcallTimer_Timer);
}

// Both parts are uppercase hexadecimal without padding; major 1, minor 10 gives "1.A".
QString RollCallRun::versionText(int major, int minor)
{
    return QString::number(major, 16).toUpper() + QLatin1Char('.') + QString::number(minor, 16).toUpper();
}

// Each value is cut to its low byte and written as two uppercase hex digits; code 5, box 18 gives
// "5C 05 12 80 00 00 00".
QString RollCallRun::versionRequestText(int deviceCode, int box)
{
    const auto hex = [](int value) {
        return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    };
    return QStringLiteral("5C ") + hex(deviceCode) + QLatin1Char(' ') + hex(box) +
           QStringLiteral(" 80 00 00 00");
}

QStringList RollCallRun::names() const
{
    QStringList list;
    for (const Started &started : m_started)
        list << started.name;
    return list;
}

void RollCallRun::warn(const QString &origin, const QString &comment)
{
    // Without a monitor set, warnings are dropped.
    if (m_monitor)
        m_monitor(macroMonitorLine(origin, {}, comment));
}

// The join on DevicesInstalled needs the same device type installed in the same box, so a
// membership with no such installed device is not asked. Rows come in the order the memberships
// were inserted. A second call while a run is going adds its rows to the same run.
void RollCallRun::RollCall(const QString &name)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT RollCall.Boxnumber, DeviceTypes.DeviceOpCode, DeviceTypes.Device, "
                       "DevicesInstalled.Description "
                       "FROM RollCall JOIN DeviceTypes ON DeviceTypes.Device_ID = RollCall.Device_ID "
                       "JOIN DevicesInstalled ON DevicesInstalled.Device_ID = RollCall.Device_ID "
                       "AND DevicesInstalled.BoxNumber = RollCall.Boxnumber "
                       "WHERE RollCall.RollCallName = ? ORDER BY RollCall.rowid"));
    query.addBindValue(name);
    QList<RollCallResultFile::Member> members;
    if (!query.exec()) {
        warn(Error, QStringLiteral("RollCall %1: its devices could not be read: %2")
                        .arg(name, query.lastError().text()));
    } else {
        while (query.next()) {
            const RollCallResultFile::Member member{query.value(2).toString(), query.value(1).toString(),
                                                    query.value(0).toInt(), query.value(3).toString()};
            if (RollCallResultFile::codeValue(member.deviceCode) < 0) {
                warn(Warning,
                     QStringLiteral("RollCall %1: the device type %2 has no device code, box %3 is left out")
                         .arg(name, member.device)
                         .arg(member.box));
                continue;
            }
            members << member;
        }
    }

    const QString path = RollCallResultFile::pathFor(name);
    QString error;
    // The file is created even for a roll call with no members. When creation fails, the rows
    // still run but carry an empty resultPath, so their answers are not written and
    // RollcallActions skips that roll call.
    const bool recorded = RollCallResultFile::create(name, members, &error);
    if (!recorded)
        warn(Error, QStringLiteral("RollCall %1: %2").arg(name, error));

    // Only roll calls with at least one member are listed and get rows. The code is rewritten as
    // two uppercase hex digits, so "5" becomes "05" and "0a" becomes "0A".
    if (!members.isEmpty()) {
        m_started << Started{name, recorded ? path : QString()};
        for (const RollCallResultFile::Member &member : std::as_const(members)) {
            const int code = RollCallResultFile::codeValue(member.deviceCode);
            m_rows << Row{name,
                          member.device,
                          QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(),
                          member.box,
                          Tries,
                          {},
                          recorded ? path : QString()};
        }
        emit rowsChanged();
    }
    // Started in every case: a run left with no rows ends on its first tick.
    m_timer.start();
}

void RollCallRun::RollcallTimer_Timer()
{
    // Reached when a run was started with no members, or every roll call in it had none.
    if (m_rows.isEmpty()) {
        end();
        return;
    }
    bool pending = false;
    for (const Row &row : std::as_const(m_rows))
        pending = pending || row.pending();
    if (!pending) {
        // The device asked last has as long to answer as every other device had.
        if (++m_ticksSinceRequest < m_rows.size())
            return;
        m_timer.stop();
        RollcallActions();
        return;
    }

    // m_row is 1-based: 0 (a new run) or one past the last row restarts at row 1.
    if (m_row > m_rows.size())
        m_row = 0;
    if (m_row == 0)
        m_row = 1;
    emit currentRowChanged(m_row);
    Row &row = m_rows[m_row - 1];
    // A row that has answered or used up its tries is not asked again, and its tick counts toward
    // the final wait instead. Each request costs one try, so a silent device is asked at most
    // Tries (3) times.
    if (row.pending()) {
        --row.triesLeft;
        m_ticksSinceRequest = 0;
        if (m_send)
            m_send(versionRequestText(RollCallResultFile::codeValue(row.deviceCode), row.box));
        emit rowsChanged();
    } else {
        ++m_ticksSinceRequest;
    }
    ++m_row;
}

void RollCallRun::Response(int deviceCode, int box, int major, int minor)
{
    // A reply heard while no run is going is ignored and does not start the timer.
    if (m_rows.isEmpty())
        return;
    m_timer.stop();
    const QString version = versionText(major, minor);
    QSet<QString> files;
    bool matched = false;
    // Every row with that code and box is updated, across all roll calls of the run, so one reply
    // answers a device in each roll call it belongs to.
    for (Row &row : m_rows) {
        if (RollCallResultFile::codeValue(row.deviceCode) != deviceCode || row.box != box)
            continue;
        row.version = version;
        matched = true;
        if (!row.resultPath.isEmpty())
            files.insert(row.resultPath);
    }
    // The set writes each result file once, since recordAnswer already updates every matching row
    // in it.
    for (const QString &file : std::as_const(files)) {
        QString error;
        if (!RollCallResultFile::recordAnswer(file, deviceCode, box, version, Clock::now(), &error))
            warn(Error, QStringLiteral("RollCall answer not recorded in %1: %2").arg(file, error));
    }
    if (matched)
        emit rowsChanged();
    m_timer.start(); // a full interval before the next tick
}

void RollCallRun::RollcallActions()
{
    // Walks a copy, so the loop is unaffected if a callback changes m_started.
    const QList<Started> started = m_started;
    for (const Started &run : started) {
        if (run.resultPath.isEmpty())
            continue; // its result database was never made: reported when it started
        QString error;
        const int silent = RollCallResultFile::silentCount(run.resultPath, &error);
        if (silent < 0) {
            warn(Error, QStringLiteral("RollCall %1: the result database could not be read: %2")
                            .arg(run.name, error));
            continue;
        }
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("SELECT emailRecipients, MacrotoRun FROM RollcallActions WHERE RollCall "
                                     "= ? ORDER BY rowid LIMIT 1"));
        query.addBindValue(run.name);
        if (!query.exec()) {
            warn(Error, QStringLiteral("RollCall %1: its actions could not be read: %2")
                            .arg(run.name, query.lastError().text()));
            continue;
        }
        // Nothing is done when the roll call has no actions row or when every device answered;
        // only the first actions row by rowid is used.
        if (!query.next() || silent == 0)
            continue;
        const QString recipients = query.value(0).toString();
        const QString macro = query.value(1).toString();
        // The report needs both recipients and a mailer. The whole result file is attached under
        // its file name, and the subject reads, for example, "North had 2 boxes not respond".
        if (!recipients.isEmpty() && m_mail) {
            QFile file(run.resultPath);
            if (!file.open(QIODevice::ReadOnly)) {
                warn(Warning, QStringLiteral("RollCall %1: the report was not sent: %2 could not be read")
                                  .arg(run.name, run.resultPath));
            } else {
                MailMessage message{recipients,
                                    QStringLiteral("%1 had %2 boxes not respond").arg(run.name).arg(silent),
                                    QString(),
                                    {{QFileInfo(run.resultPath).fileName(), file.readAll()}}};
                m_mail(QStringLiteral("RollCall report ") + run.name, message);
            }
        }
        // The macro runs whether or not the mail was sent.
        if (!macro.isEmpty() && m_runMacro)
            m_runMacro(macro);
    }
    end();
}

// Any answers already written to the result files stay there.
void RollCallRun::abandon()
{
    end();
}

// Resets the row and the tick count so the next run starts at row 1. rowsChanged comes before
// finished so the window empties before it hides.
void RollCallRun::end()
{
    m_timer.stop();
    m_rows.clear();
    m_started.clear();
    m_row = 0;
    m_ticksSinceRequest = 0;
    emit rowsChanged();
    emit finished();
}
