#pragma once

#include "ptypair.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

// A scripted GSM modem on a pseudo-terminal, for the SMS tests: the code under test opens
// portPath() as its serial port. It echoes what it is sent and answers in pieces, as real modems
// do; it takes the text-mode SMS commands (AT, AT+CMGF, AT+CNMI, AT+CMGR, AT+CMGD, AT+CMGS with its
// ">" prompt and Ctrl-Z), keeps a SIM of messages, announces a delivered message with +CMTI once
// notification is on, and records every command and every message sent. unplug() takes the
// line away, as pulling a USB modem does.
class FakeModem : public QObject
{
    Q_OBJECT
public:
    struct Stored
    {
        QString status; // "REC UNREAD", "REC READ", "STO SENT"
        QString number;
        QString text;
    };
    struct Sent
    {
        QString number;
        QString text;
        qint64 atMs = 0; // since the modem was made
    };

    FakeModem();
    ~FakeModem() override;

    bool isValid() const { return m_pty && m_pty->isValid(); }
    QString portPath() const { return m_path; }

    // A message arrives from a phone: stored in the first free SIM position and announced.
    int deliver(const QString &number, const QString &text);
    // A message kept on the SIM already, in that state ("REC READ", "STO SENT", ...), not announced.
    void keep(int position, const QString &status, const QString &number, const QString &text);
    // Sends are answered ERROR after the text (the network refused them).
    void setRefuseSends(bool refuse) { m_refuseSends = refuse; }
    void unplug();

    // Every command line the modem took, in order ("AT+CMGS=\"+44...\"", "<text>^Z" for a text).
    QStringList commands() const { return m_commands; }
    QList<Sent> sent() const { return m_sent; }
    QMap<int, Stored> sim() const { return m_sim; }
    bool textMode() const { return m_textMode; }
    bool notifying() const { return m_notify; }

private:
    void received(const QByteArray &bytes);
    void command(const QString &line);
    // Writes the answer in two pieces, a few milliseconds apart.
    void answer(const QByteArray &bytes);
    void output(const QByteArray &bytes, bool inPieces);

    std::unique_ptr<PtyPair> m_pty;
    QString m_path;
    QByteArray m_line;
    QByteArray m_pending; // the second piece of an answer, still to be written
    bool m_takingText = false;
    QString m_sendTo;
    bool m_textMode = false;
    bool m_notify = false;
    bool m_refuseSends = false;
    int m_sentCount = 0;
    QStringList m_commands;
    QList<Sent> m_sent;
    QMap<int, Stored> m_sim;
    QElapsedTimer m_clock;
};
