#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

class SmtpSinkServer;

// A tiny SMTP server on a loopback address of the test's own (TestAddress) for e-mail tests: it
// answers EHLO, AUTH PLAIN and LOGIN, MAIL, RCPT, DATA and QUIT, and keeps every message it is
// given. It serves on a thread of its own, so a test may block its own thread (join a mailer
// thread, wait for a process) while the mailer still talks to the sink.
//
//     SmtpSink sink;
//     QVERIFY(sink.isListening());
//     ... send to sink.address():sink.port() ...
//     QTRY_COMPARE(sink.mails().size(), 1);
class SmtpSink
{
public:
    struct Mail
    {
        QByteArray login;
        QByteArray password;
        QByteArray from;              // as in MAIL FROM:, angle brackets included
        QList<QByteArray> recipients; // as in RCPT TO:
        QByteArray data;              // the message, dot-stuffing undone, lines ending in CRLF
    };

    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;

    bool isListening() const { return m_port != 0; }
    QString address() const { return m_address; }
    quint16 port() const { return m_port; }

    // RCPT TO for this address (without brackets) is answered 550.
    void refuseRecipient(const QByteArray &address);
    // Logins with another password are answered 535; empty accepts any.
    void requirePassword(const QByteArray &password);

    // The messages received so far, in order.
    QList<Mail> mails() const;

private:
    friend class SmtpSinkServer;
    bool refuses(const QByteArray &address) const;
    bool passwordAccepted(const QByteArray &password) const;
    void received(const Mail &mail);

    mutable QMutex m_mutex;
    QSet<QByteArray> m_refused;
    QByteArray m_password;
    QList<Mail> m_mails;

    QString m_address;
    quint16 m_port = 0;
    QThread m_thread;
    SmtpSinkServer *m_server = nullptr;
};
