#pragma once

#include "macroclass.h"
#include "messagewriter.h"
#include "taskloomchannel.h"

#include <QHash>
#include <QObject>

class QSocketNotifier;
class QThread;
class RemoteMacroEvents;

// The macro execution server's main thread: reads the client's messages from one file descriptor
// (standard input), writes messages to another (standard output), and keeps one thread with its own
// event loop per macro object. Control messages are handled here, on the main thread, so a CancelMe
// or an acknowledgement reaches an object even while the object's thread waits for the client.
// When the input closes, every object is stopped and finished() is emitted.
class TaskloomServer : public QObject
{
    Q_OBJECT

public:
    TaskloomServer(int inputFd, int outputFd, Taskloom::MacroClass::LineLoader loader,
                   QObject *parent = nullptr);
    ~TaskloomServer() override;

    // Says Hello and starts reading.
    void start();
    int objectCount() const { return int(m_objects.size()); }

signals:
    void finished(int exitCode);

private:
    struct Hosted
    {
        QThread *thread = nullptr;
        Taskloom::MacroClass *object = nullptr;
        RemoteMacroEvents *events = nullptr;
    };

    void readInput();
    void handle(const TaskloomMessage &message);
    void createObject(quint32 id);
    Hosted *find(const TaskloomMessage &message);
    // Stops the object's thread: no more events reach the client. Returns the thread, still finishing.
    QThread *release(quint32 id);
    void stop(int exitCode, const QString &reason);
    void report(const QString &sentence);

    int m_inputFd;
    MessageWriter m_writer;
    Taskloom::MacroClass::LineLoader m_loader;
    TaskloomChannel m_channel;
    QSocketNotifier *m_notifier = nullptr;
    QHash<quint32, Hosted> m_objects;
    bool m_stopped = false;
};
