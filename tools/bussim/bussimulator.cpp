/*
 * Bytes read from the pseudo-terminal go through the framer; each chunk is logged, echoed as the
 * current fault dictates, and handed to the building model, whose replies follow. Every write
 * passes through put(), which joins any echo the merge fault holds, and then through the
 * transmitter, which paces it onto the port. Control commands arrive through execute().
 */
#include "bussimulator.h"

#include "buslog.h"
#include "controlcommand.h"
#include "velonpacket.h"

BusSimulator::BusSimulator(const BusBuilding &building, BusLog &log, QObject *parent)
    : QObject(parent), m_log(log), m_model(building),
      m_transmitter([this](const QByteArray &bytes) { writeToPort(bytes); },
                    [this](qsizetype bytes) { return bytes * m_pty.characterNs(); })
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &BusSimulator::lineQuiet);
    connect(&m_pty, &PseudoTerminal::received, this, &BusSimulator::fromPort);
    connect(&m_pty, &PseudoTerminal::slaveOpened, this,
            [this] { m_log.note(QStringLiteral("port opened")); });
    // When the port closes, bytes still in the framer are handled at once instead of waiting for
    // the quiet timer.
    connect(&m_pty, &PseudoTerminal::slaveClosed, this, [this] {
        m_log.note(QStringLiteral("port closed"));
        lineQuiet();
    });
}

bool BusSimulator::open(QString *error)
{
    if (!m_pty.open(error))
        return false;
    m_log.note(QStringLiteral("bus on %1").arg(m_pty.slavePath()));
    return true;
}

void BusSimulator::fromPort(const QByteArray &bytes)
{
    for (const QByteArray &chunk : m_framer.feed(bytes))
        heardFromPort(chunk);
    // start() restarts the timer, so stray bytes are flushed QuietMs after the last read that left
    // bytes pending.
    if (m_framer.pending() > 0)
        m_quiet.start();
    else
        m_quiet.stop();
}

void BusSimulator::lineQuiet()
{
    for (const QByteArray &chunk : m_framer.flush())
        heardFromPort(chunk);
}

void BusSimulator::heardFromPort(const QByteArray &chunk)
{
    m_log.packet(QStringLiteral("in"), chunk);
    // The echo is queued before the answer, so the transmitter writes it first; the answer's extra
    // AnswerMs keeps the two as separate reads.
    echo(chunk);
    answer(chunk);
}

void BusSimulator::echo(QByteArray chunk)
{
    switch (m_fault.mode) {
    case BusFault::NoEcho:
        return;
    case BusFault::BadChecksum:
        // Only a valid packet has its last byte inverted; other chunks are echoed unchanged.
        if (VelonPacket::isValid(chunk))
            chunk[VelonPacket::Size - 1] = static_cast<char>(~chunk.at(VelonPacket::Size - 1));
        put(chunk);
        return;
    case BusFault::Split: {
        // Rounds up: 8 bytes split 4 and 4, and 3 bytes split 2 and 1; a 1-byte chunk leaves an
        // empty second half, which the transmitter drops.
        const qsizetype half = (chunk.size() + 1) / 2;
        put(chunk.left(half));
        put(chunk.mid(half), m_fault.ms);
        return;
    }
    case BusFault::Merge:
        // The held echo leaves with the reply to this same chunk if the model gives one; if not,
        // it leaves with the next echo, and the echo after that is held again.
        if (m_held.isEmpty()) {
            m_held = chunk; // goes out with whatever the line carries next
            m_log.packet(QStringLiteral("held"), chunk);
        } else {
            put(chunk);
        }
        return;
    case BusFault::None:
    case BusFault::Delay:
        put(chunk, delayMs());
        return;
    }
}

void BusSimulator::answer(const QByteArray &heard)
{
    for (const QByteArray &reply : m_model.hear(heard))
        put(reply, delayMs() + AnswerMs);
}

void BusSimulator::put(const QByteArray &bytes, int delayMs)
{
    QByteArray out = bytes;
    // Held bytes go out first, in the same write and with the delay of the bytes that release
    // them.
    if (!m_held.isEmpty()) {
        out.prepend(m_held);
        m_held.clear();
    }
    m_transmitter.send(out, delayMs);
}

void BusSimulator::writeToPort(const QByteArray &bytes)
{
    if (m_pty.write(bytes))
        m_log.packet(QStringLiteral("out"), bytes);
    else
        m_log.packet(QStringLiteral("lost"), bytes); // no one has the port open, or no one reads it
}

QString BusSimulator::execute(const QString &line)
{
    const ControlCommand command = ControlCommand::parse(line);
    m_log.note(QStringLiteral("command %1").arg(line.simplified()));
    const QString reply = command.kind == ControlCommand::Invalid ? QStringLiteral("ERR ") + command.error
                                                                  : runCommand(command);
    m_log.note(reply);
    return reply;
}

QString BusSimulator::runCommand(const ControlCommand &command)
{
    switch (command.kind) {
    case ControlCommand::Inject:
    case ControlCommand::InjectRaw:
        inject(command.bytes);
        return QStringLiteral("OK injected %1").arg(VelonPacket::trimmedText(command.bytes));
    case ControlCommand::Fault:
        setFault(command.fault);
        return QStringLiteral("OK fault %1").arg(m_fault.text());
    case ControlCommand::Preset: {
        const auto preset = m_model.preset(command.area);
        if (!preset)
            return QStringLiteral("ERR no area %1 in this building").arg(command.area);
        return QStringLiteral("OK %1").arg(*preset);
    }
    case ControlCommand::Level: {
        const auto level = m_model.level(command.area, command.channel);
        if (!level)
            return QStringLiteral("ERR no channel %1 in area %2").arg(command.channel).arg(command.area);
        return QStringLiteral("OK %1").arg(*level);
    }
    case ControlCommand::Quit:
        // Queued, so quitRequested is emitted only after this answer has been returned and logged.
        QMetaObject::invokeMethod(this, &BusSimulator::quitRequested, Qt::QueuedConnection);
        return QStringLiteral("OK bye");
    case ControlCommand::Invalid:
        break;
    }
    return QStringLiteral("ERR ") + command.error;
}

void BusSimulator::inject(const QByteArray &bytes)
{
    m_log.packet(QStringLiteral("inject"), bytes);
    put(bytes);
    // The devices hear what the bus carries: any whole packets among the bytes are applied.
    PacketFramer framer;
    QList<QByteArray> chunks = framer.feed(bytes);
    chunks += framer.flush();
    for (const QByteArray &chunk : chunks)
        answer(chunk);
}

void BusSimulator::setFault(const BusFault &fault)
{
    m_fault = fault;
    // Leaving merge sends any held echo at once, so it does not wait for some later write.
    if (fault.mode != BusFault::Merge && !m_held.isEmpty()) {
        m_transmitter.send(m_held);
        m_held.clear();
    }
}
