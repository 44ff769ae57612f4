#pragma once

#include "monitorline.h"
#include "smtpmailer.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// A run of roll calls: every member device of each roll call started is asked for its version,
// one request per tick of RollcallTimer, up to three times; every answer is recorded in the
// roll call's result database. When no device is pending any more (the device asked last having
// had one full round of ticks to answer), the actions of each roll call in which a device stayed
// silent run: the report e-mail with the result database attached, and the macro.
//
// Failures of the template, a result database or the mail become monitor lines; the other roll
// calls of the run go on.
class RollCallRun : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickMs = 300;
    static constexpr int Tries = 3;

    struct Row
    {
        QString rollCallName;
        QString device;
        QString deviceCode; // two hexadecimal digits
        int box = 0;
        int triesLeft = Tries;
        QString version;
        QString resultPath;

        bool pending() const { return version.isEmpty() && triesLeft > 0; }
    };
    struct Started
    {
        QString name;
        QString resultPath;
    };

    explicit RollCallRun(QObject *parent = nullptr);

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }
    // Vantorel::SendCustomCode.
    void setSender(std::function<void(const QString &packetText)> send) { m_send = std::move(send); }
    void setRunMacro(std::function<void(const QString &name)> run) { m_runMacro = std::move(run); }
    // Sends an e-mail without any question (the macro runtime's mailer).
    void setMailer(std::function<void(const QString &label, const MailMessage &message)> mail)
    {
        m_mail = std::move(mail);
    }

    // Starts a roll call; it joins a run in progress.
    void RollCall(const QString &name);
    // A device's version reply heard on the bus.
    void Response(int deviceCode, int box, int major, int minor);
    void RollcallTimer_Timer();
    // The window was closed: the run ends without its actions.
    void abandon();

    bool isRunning() const { return m_timer.isActive() || !m_rows.isEmpty(); }
    const QList<Row> &rows() const { return m_rows; }
    QStringList names() const;
    int RollcallRow() const { return m_row; }
    QTimer &RollcallTimer() { return m_timer; }

    static QString versionText(int major, int minor);
    static QString versionRequestText(int deviceCode, int box);

signals:
    void rowsChanged();
    void currentRowChanged(int row);
    // The run has ended (actions done or none): the window closes.
    void finished();

private:
    void RollcallActions();
    void warn(const QString &origin, const QString &comment);
    void end();

    QSqlDatabase m_db;
    MonitorSink m_monitor;
    std::function<void(const QString &)> m_send;
    std::function<void(const QString &)> m_runMacro;
    std::function<void(const QString &, const MailMessage &)> m_mail;
    QTimer m_timer;
    QList<Row> m_rows;
    QList<Started> m_started;
    int m_row = 0;
    int m_ticksSinceRequest = 0;
};
