#pragma once

#include "serialbusport.h"
#include "smscommandlanguage.h"
#include "smsmessage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

// The line to the GSM modem (text-mode SMS commands of GSM 07.05). It finds the modem among the
// candidate ports (the first that answers "AT" with "OK"), sets text mode and new-message
// notification, frees the SIM positions of messages already read or sent, takes the unread
// messages that came while it was away, reads every message the modem announces (+CMTI), deletes
// each message once it has been read, and sends replies. Behind a message header every line up
// to the modem's result is the sender's text, whatever it says: a text is never taken as modem
// output.
//
// All modem I/O is one queue: one command is on the line at a time, and a reply's send sequence
// (AT+CMGS, wait for the ">" prompt, the text and Ctrl-Z, wait for +CMGS or ERROR) is never
// interrupted. Messages are read in the order the modem announced (or listed) them, each behind
// the reads already waiting and ahead of replies still waiting, so that commands are obeyed in
// the order they came and no reply overtakes an earlier message's command. Every wait has a
// time-out. The port is the shared serial layer's: any error closes it at once; a modem that
// goes away is reported once and looked for again at the probe interval, and set up afresh when
// it answers.
class SmsModemLink : public QObject
{
    Q_OBJECT
public:
    // Waits, in milliseconds; tests shorten them.
    struct Timings
    {
        int probeAnswerMs = 2000; // for "OK" after "AT"
        int setupGapMs = 2000;    // between text mode and the notification request
        int commandMs = 5000;     // for the result of a command
        int promptMs = 5000;      // for the ">" prompt of a send
        int sendReportMs = 60000; // for +CMGS or ERROR after the text
        // Quiet after a result line inside an answer that carries messages, before that line
        // counts as the answer's end (a message may itself read "OK" or "ERROR").
        int answerSettleMs = 1000;
        int reprobeMs = 60000;    // between searches for a modem that went away
        double pacingScale = 1.0; // the pacing of replies (SmsReply waits) is multiplied by this
    };

    explicit SmsModemLink(QObject *parent = nullptr);
    ~SmsModemLink() override;

    void setTimings(const Timings &timings);
    // The ports to look for the modem on, in order (device paths); the bus link's port is never one.
    void setCandidates(std::function<QStringList()> candidates) { m_candidates = std::move(candidates); }

    // Looks for the modem; found() or notFound() follows. A found modem is set up at once.
    void start();
    void stop();
    bool isConnected() const { return m_port.isOpen() && m_state != State::Probing; }
    QString portName() const { return m_portPath; }

    // Queues the replies, each after its own pause.
    void send(const QList<SmsReply> &replies);
    // Nothing queued or on the line.
    bool isIdle() const;

signals:
    void found(const QString &portPath);
    void notFound();
    // A line of the dialogue with the modem ("->..." written, "<-..." read).
    void dialogue(const QString &line);
    // Modem output that held no unread message.
    void systemTalk(const QString &text);
    void messageReceived(const SmsMessage &message);
    // For the monitor: origin and comment.
    void monitorLine(const QString &origin, const QString &comment);

private:
    enum class State
    {
        Stopped,
        Probing,
        Idle,
        Pausing,     // before or after a job
        AwaitResult, // a command's OK or ERROR
        AwaitEnd,    // a result line seen inside an answer that carries messages; waiting for quiet
        AwaitPrompt, // the ">" of a send
        AwaitReport, // +CMGS or ERROR after the text
        Lost,        // waiting to look for the modem again
    };
    struct Job
    {
        QByteArray command;
        QString log;
        SmsReply reply;          // a send when reply.number is not empty
        int simPosition = 0;     // a read (> 0)
        bool listed = false;     // a read of a position the listing named (it may say REC READ now)
        bool listUnread = false; // the unread messages on the SIM
        int waitBeforeMs = 0;
        int waitAfterMs = 0;
    };

    void probeNext();
    void probeAnswered();
    void setUp();
    void enqueue(const Job &job, bool first = false);
    void next();
    void writeJob();
    void finishJob(bool ok);
    // The positions a +CMGL listing named: each is read (and then freed) like an announced one.
    void readListedPositions();
    // The answer that carries messages has ended at its last result line; lines behind it are
    // the modem's own again.
    void answerEnded();
    void onReadyRead();
    void handleLine(const QString &line);
    void takeLine(const QString &line);
    Job readJob(int position, bool listed) const;
    // Queues the read of an announced SIM position behind the reads waiting already, unless it
    // is one of them.
    void queueRead(int position);
    void onTimeout();
    void onPortLost(const QString &message);
    void lose(const QString &why);
    void write(const QByteArray &bytes) { m_port.write(bytes); }
    void log(const QString &line) { emit dialogue(line); }
    int paced(int ms) const { return int(ms * m_timings.pacingScale); }
    bool openPort(const QString &path);

    Timings m_timings;
    std::function<QStringList()> m_candidates;
    SerialBusPort m_port;
    QString m_portPath;
    State m_state = State::Stopped;
    QStringList m_probeList;
    QByteArray m_buffer;
    QStringList m_response; // lines of the job on the line
    bool m_inText = false;  // behind a message header: every line is the sender's until the result
    QString m_lastCommand;
    std::deque<Job> m_queue;
    Job m_current;
    bool m_hasCurrent = false;
    bool m_afterPause = false;
    bool m_timedOut = false;
    bool m_everFound = false;
    QTimer m_timer; // the one wait in progress: probe, pause or time-out
};
