/*
 * Runs the taskloom child process and routes its messages to macro objects. ensureStarted spawns
 * it with a TaskloomChannel and sends Hello, and createObject registers each object by id. handle
 * dispatches each incoming message and acknowledges events, while a ping timer checks that the
 * process still answers. Every run carries a generation number, so signals from a run already
 * given up are ignored. giveUp kills the process, tells every held object it was lost and emits
 * stopped; the next createObject starts afresh.
 */
#include "taskloomprocess.h"

#include "macroclass.h"
#include "siblingprogram.h"
#include "taskloomchannel.h"

#include <QProcess>

using Kind = TaskloomMessage::Kind;

TaskloomProcess::TaskloomProcess(QObject *parent) : QObject(parent)
{
    m_pingTimer.setInterval(DefaultPingIntervalMs);
    connect(&m_pingTimer, &QTimer::timeout, this, &TaskloomProcess::checkAnswering);
}

TaskloomProcess::~TaskloomProcess()
{
    if (!m_process)
        return;
    // Disconnecting first keeps the finished signal of the closing process from queuing a give-up
    // against a half-destroyed object.
    m_process->disconnect(this);
    m_channel->disconnect(this);
    // End of input tells taskloom to stop every macro and end.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(2000)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QString TaskloomProcess::programPath()
{
    return SiblingProgram::path(QStringLiteral("taskloom"));
}

void TaskloomProcess::setPingInterval(int milliseconds)
{
    m_pingTimer.setInterval(milliseconds);
}

bool TaskloomProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 TaskloomProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

int TaskloomProcess::runningObjectCount() const
{
    int count = 0;
    // A deleted object leaves a null QPointer in the map until it is released, so it is not
    // counted.
    for (const QPointer<MacroClass> &object : m_objects)
        count += object ? 1 : 0;
    return count;
}

MacroClass *TaskloomProcess::createObject(QObject *parent)
{
    // The id is taken even when the start fails, so ids are never reused within this object.
    const quint32 id = m_nextObjectId++;
    auto *object = new MacroClass(this, id, parent);
    QString reason;
    // A failed start still returns an object, with its m_process cleared. It never enters
    // m_objects, so giveUp will not report it a second time.
    if (!ensureStarted(&reason)) {
        // Told later, so that the caller has stored the object before it hears of the loss.
        object->m_process = nullptr;
        QMetaObject::invokeMethod(
            object, [object, reason] { object->lose(reason); }, Qt::QueuedConnection);
        return object;
    }
    m_objects.insert(id, object);
    send(TaskloomMessage(Kind::CreateObject, id));
    // Pinging starts with the first object; checkAnswering stops it once no object runs.
    if (!m_pingTimer.isActive())
        m_pingTimer.start();
    return object;
}

bool TaskloomProcess::ensureStarted(QString *reason)
{
    if (m_process)
        return true;
    // Each start gets a new generation. For example, run 1 is given up and run 2 starts, and a
    // late finished signal carrying 1 then does nothing in giveUp.
    const quint64 generation = ++m_generation;
    auto *process = new QProcess(this);
    process->setProgram(programPath());
    // taskloom's diagnostics go to the client's own standard error.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto *channel = new TaskloomChannel(this);
    channel->attach(process);

    connect(channel, &TaskloomChannel::messageReceived, this,
            [this, channel](const TaskloomMessage &message) {
                // Bytes of a taskloom already given up are not heard any more.
                if (channel == m_channel)
                    handle(message);
            });
    connect(channel, &TaskloomChannel::protocolError, this, [this, generation](const QString &sentence) {
        giveUp(generation, QStringLiteral("taskloom broke the protocol: ") + sentence);
    });
    // Ending and process errors give up through the event loop rather than inside the signal.
    connect(
        process, &QProcess::finished, this, [this, generation](int exitCode, QProcess::ExitStatus status) {
            giveUpLater(generation, status == QProcess::CrashExit
                                        ? QStringLiteral("taskloom crashed")
                                        : QStringLiteral("taskloom ended with exit code %1").arg(exitCode));
        });
    connect(process, &QProcess::errorOccurred, this,
            [this, generation, process](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart || error == QProcess::Crashed)
                    giveUpLater(generation, QStringLiteral("taskloom failed: ") + process->errorString());
            });

    process->start();
    // On failure the process and channel were never stored, so they are deleted here directly, and
    // the disconnect keeps their signals from reaching giveUp.
    if (!process->waitForStarted(5000)) {
        *reason = QStringLiteral("taskloom (%1) could not be started: %2")
                      .arg(programPath(), process->errorString());
        process->disconnect(this);
        delete process;
        delete channel;
        return false;
    }
    m_process = process;
    m_channel = channel;
    send(TaskloomMessage(Kind::Hello, 0));
    return true;
}

void TaskloomProcess::send(const TaskloomMessage &message)
{
    // With no process the message is dropped silently.
    if (m_process)
        m_process->write(message.encode());
}

void TaskloomProcess::release(quint32 objectId)
{
    m_objects.remove(objectId);
    send(TaskloomMessage(Kind::ReleaseObject, objectId));
}

void TaskloomProcess::handle(const TaskloomMessage &message)
{
    const quint32 id = message.objectId();
    switch (message.kind()) {
    case Kind::Hello:
        return;
    case Kind::Pong:
        m_awaitingPong = false;
        return;
    case Kind::Diagnostic:
        if (const QPointer<MacroClass> object = m_objects.value(id))
            object->deliver(message);
        else
            qWarning("taskloom: %s", qPrintable(message.stringArgument(0)));
        return;
    default:
        break;
    }
    if (!message.isEvent()) {
        giveUp(m_generation, QStringLiteral("taskloom sent a %1 message, which only the client sends")
                                 .arg(TaskloomMessage::kindName(message.kind())));
        return;
    }
    const quint64 generation = m_generation;
    const QPointer<MacroClass> object = m_objects.value(id);
    // A complete object is removed before delivery, so it no longer counts as running, and its
    // slots do not see it counted.
    if (message.kind() == Kind::processcomplete)
        m_objects.remove(id); // the object raises nothing more; it no longer counts as running
    // The slots may let events run, delete the object or even see taskloom go: nothing of the object
    // is touched after delivering, and the acknowledgement goes only to the taskloom that asked.
    if (object)
        object->deliver(message);
    // If a slot gave up taskloom, m_process is null. If a slot started a new one, the generation
    // differs. Either way no acknowledgement goes out.
    if (generation == m_generation && m_process)
        send(TaskloomMessage(Kind::EventAck, id));
}

void TaskloomProcess::checkAnswering()
{
    const quint64 generation = m_generation;
    if (!m_process || runningObjectCount() == 0) {
        m_pingTimer.stop();
        m_awaitingPong = false;
        return;
    }
    // One ping is outstanding at a time. The first tick sends it, and later ticks only check the
    // wait, so with the defaults the give-up comes at the first tick at least 10000 ms after the
    // ping.
    if (!m_awaitingPong) {
        m_awaitingPong = true;
        m_pingSent.start();
        send(TaskloomMessage(Kind::Ping, 0));
        return;
    }
    if (m_pingSent.elapsed() < m_answerTimeoutMs)
        return;
    // This thread may itself have been too busy to read the answer: look once more before giving up.
    m_process->waitForReadyRead(0);
    if (m_awaitingPong && generation == m_generation)
        giveUp(generation, QStringLiteral("taskloom did not answer for %1 ms").arg(m_pingSent.elapsed()));
}

void TaskloomProcess::giveUpLater(quint64 generation, const QString &reason)
{
    QMetaObject::invokeMethod(
        this, [this, generation, reason] { giveUp(generation, reason); }, Qt::QueuedConnection);
}

void TaskloomProcess::giveUp(quint64 generation, const QString &reason)
{
    if (!m_process || generation != m_generation)
        return;
    // Clearing the members first makes any nested giveUp, for example from a slot, return early.
    QProcess *process = std::exchange(m_process, nullptr);
    TaskloomChannel *channel = std::exchange(m_channel, nullptr);
    process->disconnect(this);
    channel->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    // Either may be the sender of the signal being handled.
    process->deleteLater();
    channel->deleteLater();
    m_pingTimer.stop();
    m_awaitingPong = false;

    // The map is copied and cleared before any object hears of the loss, so a slot that releases
    // or creates objects works on an empty map.
    const QList<QPointer<MacroClass>> held = m_objects.values();
    m_objects.clear();
    for (const QPointer<MacroClass> &object : held) {
        if (object)
            object->lose(reason);
    }
    emit stopped(reason);
}
