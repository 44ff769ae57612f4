/*
 * Looks up a stored e-mail and sends it through SmtpMailer on a pool of at most four worker
 * threads. send checks the mail settings and reads the password on the calling thread, then counts
 * the send as in progress. The worker reports back through a queued call to done, which lowers the
 * count, warns on failure and emits finished. The destructor raises the abort flag that each
 * worker hands to SmtpMailer, then waits for the pool.
 */
#include "macroemailer.h"

#include "mailsettings.h"
#include "smtpmailer.h"

#include <QSqlError>
#include <QSqlQuery>

MacroEmailer::MacroEmailer(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(4);
}

MacroEmailer::~MacroEmailer()
{
    m_abort = true;
    m_pool.waitForDone();
}

void MacroEmailer::warn(const QString &name, const QString &reason)
{
    if (m_monitor)
        m_monitor(macroMonitorLine(MonitorOrigin::Warning, {},
                                   QStringLiteral("The e-mail '%1' was not sent: %2").arg(name, reason)));
}

void MacroEmailer::emailthis(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT EmailName, Receipients, Subject, Message FROM Emails"
                                 " WHERE EmailName = ? ORDER BY Email_ID LIMIT 1"));
    query.addBindValue(name);
    if (!query.exec()) {
        warn(name, QStringLiteral("table Emails could not be read: ") + query.lastError().text());
        return;
    }
    // No row of that name: nothing is sent and no line is written.
    if (!query.next())
        return;
    send(name, MailMessage{query.value(1).toString(), query.value(2).toString(), query.value(3).toString(), {}});
}

void MacroEmailer::send(const QString &name, const MailMessage &message)
{
    const MailSettings settings = MailSettings::load();
    QString why;
    QByteArray password;
    // Incomplete settings or an unreadable password give a warning with the reason, and no send is
    // counted.
    if (!settings.isComplete(&why) || !settings.readPassword(&password, &why)) {
        warn(name, why);
        return;
    }

    ++m_inProgress;
    m_pool.start([this, name, settings, password = std::move(password), message]() mutable {
        QString error;
        const bool ok = SmtpMailer::send(settings, password, message, m_abort, &error);
        // The worker's copy of the password is overwritten once the session has ended.
        password.fill('\0');
        // The destructor waits for the pool, so this object outlives the task; a queued call
        // still pending when it goes is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, name, ok, error] { done(name, ok, error); }, Qt::QueuedConnection);
    });
}

void MacroEmailer::done(const QString &name, bool ok, const QString &error)
{
    --m_inProgress;
    if (!ok)
        warn(name, error);
    emit finished(name, ok);
}
