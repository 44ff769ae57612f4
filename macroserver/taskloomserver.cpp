/*
 * Runs the server end of the taskloom protocol. The constructor wires the channel, start() sends
 * Hello and watches the input descriptor, and readInput() feeds raw bytes to the channel, which
 * emits each parsed message to handle(). A CreateObject builds a thread, a RemoteMacroEvents on
 * the shared writer and a MacroClass moved onto that thread, all kept in m_objects by id, and
 * later messages find their object by that id. RunMacro is queued onto the object's thread, while
 * CancelMe and EventAck act on the object from the main thread. stop() acts only once: it releases
 * every object, joins every child thread and emits finished().
 */
#include "taskloomserver.h"

#include "remotemacroevents.h"

#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using Kind = TaskloomMessage::Kind;

TaskloomServer::TaskloomServer(int inputFd, int outputFd, Taskloom::MacroClass::LineLoader loader,
                               QObject *parent)
    : QObject(parent), m_inputFd(inputFd), m_writer(outputFd), m_loader(std::move(loader))
{
    connect(&m_channel, &TaskloomChannel::messageReceived, this, &TaskloomServer::handle);
    // A stream the channel cannot parse ends the server with exit code 2, and the channel's
    // sentence is logged.
    connect(&m_channel, &TaskloomChannel::protocolError, this,
            [this](const QString &sentence) { stop(2, sentence); });
}

TaskloomServer::~TaskloomServer()
{
    // m_stopped makes this do nothing after an earlier stop; otherwise every object is released
    // and its thread joined before the members go.
    stop(0, {});
}

void TaskloomServer::start()
{
    // The notifier is the server's child and is freed in stop(); no input is read before start()
    // runs.
    m_notifier = new QSocketNotifier(m_inputFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TaskloomServer::readInput);
    m_writer.send(TaskloomMessage(Kind::Hello, 0));
}

void TaskloomServer::readInput()
{
    // One read per notification: the descriptor said it has data (or is at its end), so the read
    // does not block, and the descriptor stays in blocking mode for whoever shares it.
    char buffer[64 * 1024];
    ssize_t got = 0;
    // A read interrupted by a signal (EINTR) is retried, not treated as a failure.
    do {
        got = ::read(m_inputFd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        // The channel turns the bytes into messages and emits each one to handle().
        m_channel.feed(QByteArray(buffer, got));
    } else if (got == 0) {
        // End of file means the client closed its side, which is a normal end with code 0.
        stop(0, {});
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        // Any other read error ends the server with code 1; EAGAIN or EWOULDBLOCK does nothing,
        // and the next notification tries again.
        stop(1, QStringLiteral("Reading the client's messages failed: %1")
                    .arg(QString::fromLocal8Bit(strerror(errno))));
    }
}

void TaskloomServer::handle(const TaskloomMessage &message)
{
    switch (message.kind()) {
    case Kind::Hello:
        // The server sent its own Hello in start(), so the client's Hello needs no answer.
        return;
    case Kind::Ping:
        m_writer.send(TaskloomMessage(Kind::Pong, 0));
        return;
    case Kind::CreateObject:
        createObject(message.objectId());
        return;
    case Kind::RunMacro:
        if (Hosted *hosted = find(message)) {
            Taskloom::MacroClass *object = hosted->object;
            const QString macroname = message.stringArgument(0);
            const QString path = message.stringArgument(1);
            // Queued, so the macro runs on the object's thread and the main thread goes back to
            // reading; a later CancelMe can then arrive while the macro runs. The name and path
            // are captured by value.
            QMetaObject::invokeMethod(
                object, [object, macroname, path] { object->RunMacro(macroname, path); },
                Qt::QueuedConnection);
        }
        return;
    case Kind::CancelMe:
        // Set directly from the main thread, not queued, so it reaches an object whose thread is
        // busy.
        if (Hosted *hosted = find(message))
            hosted->object->setCancelMe(message.boolArgument(0));
        return;
    case Kind::EventAck:
        if (Hosted *hosted = find(message))
            hosted->events->acknowledge();
        return;
    case Kind::ReleaseObject:
        release(message.objectId());
        return;
    default:
        // Every kind not listed above, such as Pong, is logged and not answered.
        report(QStringLiteral("The client sent a %1 message, which only taskloom sends; it was ignored.")
                   .arg(TaskloomMessage::kindName(message.kind())));
        return;
    }
}

TaskloomServer::Hosted *TaskloomServer::find(const TaskloomMessage &message)
{
    auto it = m_objects.find(message.objectId());
    if (it != m_objects.end())
        return &it.value();
    // An acknowledgement or a cancel may cross the release of its object; only a start is an error.
    if (message.kind() == Kind::RunMacro)
        report(QStringLiteral("RunMacro for object %1, which does not exist; it was ignored.")
                   .arg(message.objectId()));
    return nullptr;
}

void TaskloomServer::createObject(quint32 id)
{
    // A duplicate id leaves the first object and its thread untouched.
    if (m_objects.contains(id)) {
        report(QStringLiteral("Object %1 was created twice; the second creation was ignored.").arg(id));
        return;
    }
    Hosted hosted;
    // As the server's child, the thread is still found by stop() after release() has removed its
    // entry.
    hosted.thread = new QThread(this);
    hosted.thread->setObjectName(QStringLiteral("macro object %1").arg(id));
    hosted.events = new RemoteMacroEvents(m_writer, id);
    hosted.object = new Taskloom::MacroClass(*hosted.events, m_loader);
    // The object is moved before the thread starts, so its slots and timers run on that thread.
    hosted.object->moveToThread(hosted.thread);

    RemoteMacroEvents *events = hosted.events;
    Taskloom::MacroClass *object = hosted.object;
    // DirectConnection: the lambda runs on the thread that emits failed, which is the object's
    // own. It logs the sentence and forwards it to the client as a diagnostic.
    connect(
        object, &Taskloom::MacroClass::failed, object,
        [events, id](const QString &sentence) {
            qWarning("taskloom: object %u: %s", id, qPrintable(sentence));
            events->diagnostic(sentence);
        },
        Qt::DirectConnection);
    // The object and its timers end on their own thread, once its event loop has stopped.
    connect(
        hosted.thread, &QThread::finished, hosted.thread,
        [object, events] {
            delete object;
            delete events;
        },
        Qt::DirectConnection);
    // A thread released outside stop() frees itself this way; stop() deletes the threads still
    // present once it has waited for them.
    connect(hosted.thread, &QThread::finished, hosted.thread, &QObject::deleteLater);
    m_objects.insert(id, hosted);
    hosted.thread->start();
}

QThread *TaskloomServer::release(quint32 id)
{
    const auto it = m_objects.find(id);
    if (it == m_objects.end())
        return nullptr;
    // The entry is copied before erase(), because the iterator's value is gone afterwards.
    const Hosted hosted = it.value();
    // From here on, find() returns null for this id.
    m_objects.erase(it);
    // A released object raises nothing more: an event under way returns at once and the macro stops.
    hosted.object->setCancelMe(true);
    hosted.events->close();
    // quit() only asks the loop to end and returns at once; stop() is the caller that waits.
    hosted.thread->quit();
    return hosted.thread;
}

void TaskloomServer::stop(int exitCode, const QString &reason)
{
    // The destructor, end of input and a protocol error can each call this; only the first reports
    // and emits finished().
    if (m_stopped)
        return;
    m_stopped = true;
    if (!reason.isEmpty())
        report(reason);
    if (m_notifier) {
        // This may run inside the notifier's own signal: switch it off now, free it later.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    // The keys are copied first, because release() erases entries from m_objects during the loop.
    const QList<quint32> ids = m_objects.keys();
    for (quint32 id : ids)
        release(id);
    // Objects released earlier may still be finishing too.
    const QList<QThread *> threads = findChildren<QThread *>(Qt::FindDirectChildrenOnly);
    for (QThread *thread : threads) {
        // Blocks the main thread until the loop has ended and the finished handler has freed the
        // object and its events.
        thread->wait();
        delete thread;
    }
    emit finished(exitCode);
}

void TaskloomServer::report(const QString &sentence)
{
    qWarning("taskloom: %s", qPrintable(sentence));
}
