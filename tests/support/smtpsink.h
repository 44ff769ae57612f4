#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTcpServer>

class QTcpSocket;

// A tiny SMTP server on 127.0.0.1 for e-mail tests: it answers EHLO, AUTH PLAIN and LOGIN, MAIL,
// RCPT, DATA and QUIT, and keeps every message it is given. It runs on the test's event loop.
//
//     SmtpSink sink;
//     QVERIFY(sink.isListening());
//     ... send to 127.0.0.1:sink.port() ...
//     QTRY_COMPARE(sink.mails.size(), 1);
class SmtpSink : public QObject
{
    Q_OBJECT

public:
    struct Mail
    {
        QByteArray login;
        QByteArray password;
        QByteArray from;              // as in MAIL FROM:, angle brackets included
        QList<QByteArray> recipients; // as in RCPT TO:
        QByteArray data;              // the message, dot-stuffing undone, lines ending in CRLF
    };

    explicit SmtpSink(QObject *parent = nullptr);
    ~SmtpSink() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    // RCPT TO for this address (without brackets) is answered 550.
    void refuseRecipient(const QByteArray &address) { m_refused.insert(address); }
    // Logins with another password are answered 535; empty accepts any.
    void requirePassword(const QByteArray &password) { m_password = password; }

    QList<Mail> mails;

signals:
    void mailReceived();

private:
    struct Session;
    void accept();
    void read(QTcpSocket *socket);
    void handleLine(QTcpSocket *socket, Session &session, const QByteArray &line);
    void authenticate(QTcpSocket *socket, Session &session, const QByteArray &login,
                      const QByteArray &password);

    QTcpServer m_server;
    QHash<QTcpSocket *, Session *> m_sessions;
    QSet<QByteArray> m_refused;
    QByteArray m_password;
};
