#pragma once

#include "taskloommessage.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class MacroClass;
class QProcess;
class TaskloomChannel;

// The client's link to the macro execution server: starts the program taskloom as a child process
// on first use, creates macro objects in it, and routes its messages to them. Each event is handled
// on this object's thread (the user-interface thread) and acknowledged once the event's slots have
// returned, so events of all objects are handled one at a time, in arrival order.
//
// If taskloom ends, breaks the protocol or stops answering, it is stopped, every object still
// running in it emits serverLost (so the client can free its slot), and the next createObject starts
// a new taskloom.
class TaskloomProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPingIntervalMs = 2000;
    static constexpr int DefaultAnswerTimeoutMs = 10000;

    explicit TaskloomProcess(QObject *parent = nullptr);
    // Closes taskloom's input, so it stops its macros and ends; kills it if it has not ended soon.
    ~TaskloomProcess() override;

    // A new macro object, owned by parent. Starts taskloom first when it is not running; if it cannot
    // be started, the object emits serverLost once control is back in the event loop.
    MacroClass *createObject(QObject *parent = nullptr);

    // The taskloom program: in $VANTOREL_BIN_DIR when set, else beside the running program.
    static QString programPath();

    // While objects run, taskloom is asked every pingInterval whether it still answers; without an
    // answer for answerTimeout it is given up.
    void setPingInterval(int milliseconds);
    void setAnswerTimeout(int milliseconds) { m_answerTimeoutMs = milliseconds; }

    bool isRunning() const;
    qint64 processId() const;
    // Objects created and not yet completed, lost or deleted.
    int runningObjectCount() const;

signals:
    // taskloom ended or was given up; every running object has had its serverLost.
    void stopped(const QString &reason);

private:
    friend class MacroClass;
    void send(const TaskloomMessage &message);
    void release(quint32 objectId);

    // Starts taskloom when it is not running; false with a sentence in *reason when it cannot start.
    bool ensureStarted(QString *reason);
    void handle(const TaskloomMessage &message);
    void checkAnswering();
    // Gives up taskloom run number generation, if it is still the current one, and reports every
    // object still running in it.
    void giveUp(quint64 generation, const QString &reason);
    void giveUpLater(quint64 generation, const QString &reason);

    QProcess *m_process = nullptr;
    quint64 m_generation = 0;
    TaskloomChannel *m_channel = nullptr;
    QHash<quint32, QPointer<MacroClass>> m_objects;
    quint32 m_nextObjectId = 1;
    QTimer m_pingTimer;
    QElapsedTimer m_pingSent;
    bool m_awaitingPong = false;
    int m_answerTimeoutMs = DefaultAnswerTimeoutMs;
};
