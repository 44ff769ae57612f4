#pragma once

#include "macromonitorline.h"
#include "smtpmailer.h"

#include <QObject>
#include <QSqlDatabase>
#include <QThreadPool>
#include <atomic>

// emailthis: sends a stored e-mail (table Emails) when a running macro names it. The row is read
// at once; the SMTP session runs on a worker thread, so the client and the macro go on while the
// mail server answers. A send that fails writes a "Warning **" monitor line; nothing is asked.
class MacroEmailer : public QObject
{
    Q_OBJECT

public:
    explicit MacroEmailer(QObject *parent = nullptr);
    // Ends the sends still in progress and waits for their threads.
    ~MacroEmailer() override;

    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }

    // Sends the e-mail of that name (the first row when several have it; the name compares
    // without regard to case). An unknown name sends nothing and writes nothing.
    void emailthis(const QSqlDatabase &db, const QString &name);
    // Sends a message the client composed (a roll-call report); label names it in a warning.
    void send(const QString &label, const MailMessage &message);

    int sendsInProgress() const { return m_inProgress; }

signals:
    // A send handed to the mail server has ended (ok) or failed.
    void finished(const QString &name, bool ok);

private:
    void warn(const QString &name, const QString &reason);
    void done(const QString &name, bool ok, const QString &error);

    QThreadPool m_pool;
    std::atomic<bool> m_abort = false;
    int m_inProgress = 0;
    MonitorSink m_monitor;
};
