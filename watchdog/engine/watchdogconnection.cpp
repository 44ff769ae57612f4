#include "watchdogconnection.h"

#include "watchdogclass.h"
#include "watchdogprogram.h"

#include <QLocalSocket>
#include <limits>

using Kind = WatchDogMessage::Kind;

WatchDogConnection::WatchDogConnection(QLocalSocket *socket, WatchDogProgram *program, QObject *parent)
    : QObject(parent), m_socket(socket), m_program(program)
{
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &WatchDogConnection::readMessages);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        // The host's last words (its Release) may still wait in the buffer when the end of the
        // connection is seen: they decide whether this is a release or a host that died.
        readMessages();
        if (m_finished)
            return;
        m_finished = true;
        emit dropped();
    });
}

WatchDogConnection::~WatchDogConnection() = default;

WatchDogClass *WatchDogConnection::takeObject()
{
    WatchDogClass *object = m_object;
    if (object)
        object->setParent(nullptr);
    m_object = nullptr;
    return object;
}

void WatchDogConnection::readMessages()
{
    m_buffer += m_socket->readAll();
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            break;
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (m_finished)
            return;
        QString error;
        if (line.size() > WatchDogMessage::MaxLineLength) {
            reply(WatchDogMessage::error(QStringLiteral("?"), QStringLiteral("message too long")));
            continue;
        }
        const std::optional<WatchDogMessage> message = WatchDogMessage::decode(line, &error);
        if (!message) {
            reply(WatchDogMessage::error(QStringLiteral("?"), error));
            continue;
        }
        handle(*message);
    }
    // A line that never ends is no message; what came of it so far is dropped.
    if (m_buffer.size() > WatchDogMessage::MaxLineLength) {
        m_buffer.clear();
        reply(WatchDogMessage::error(QStringLiteral("?"), QStringLiteral("message too long")));
    }
}

void WatchDogConnection::handle(const WatchDogMessage &message)
{
    if (!m_object) {
        // The object comes with the host's first call: a connection that only looks whether a
        // watchdog is there creates nothing that could restart the PC.
        m_object = new WatchDogClass(m_program, this);
        emit created();
    }
    const QString method = WatchDogMessage::kindName(message.kind());
    const QString &argument = message.argument();
    bool isNumber = true;
    const qint64 number = argument.toLongLong(&isNumber);
    QString error;
    switch (message.kind()) {
    case Kind::RebootPC:
        error = m_object->RebootPC(argument.trimmed() != QLatin1String("0"));
        break;
    case Kind::WatchDogPulse:
        error = m_object->WatchDogPulse();
        if (m_firstPulse)
            emit logLine(QStringLiteral("First pulse"));
        m_firstPulse = false;
        break;
    case Kind::TimeOut:
        if (!isNumber || number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max())
            error = QStringLiteral("TimeOut takes a 32-bit number of milliseconds, not \"%1\"")
                        .arg(argument.left(40));
        else
            error = m_object->TimeOut(number);
        if (error.isEmpty())
            emit logLine(QStringLiteral("TimeOut %1 ms").arg(number));
        break;
    case Kind::SetHostName:
        error = m_object->SetHostName(argument);
        emit logLine(QStringLiteral("Host name ") + argument);
        break;
    case Kind::SetUserWarningTimeout:
        error = isNumber ? m_object->SetUserWarningTimeout(number)
                         : QStringLiteral("SetUserWarningTimeout takes a number of seconds, not \"%1\"")
                               .arg(argument.left(40));
        if (error.isEmpty())
            emit logLine(QStringLiteral("Warning countdown %1 s").arg(m_program->countdown().TimeOut));
        break;
    case Kind::CloseMe:
    case Kind::Release:
        // Finished before the answer goes out: writing to a host that has already closed ends
        // the connection at once, and that must not count as a host that died.
        m_finished = true;
        reply({Kind::Ok, method});
        m_socket->flush();
        if (message.kind() == Kind::CloseMe)
            m_object->CloseMe();
        else
            emit released();
        return;
    case Kind::Ok:
    case Kind::Error:
        error = QStringLiteral("not a method");
        break;
    }
    if (error.isEmpty()) {
        reply({Kind::Ok, method});
    } else {
        emit logLine(method + QStringLiteral(" failed: ") + error);
        reply(WatchDogMessage::error(method, error));
    }
}

void WatchDogConnection::reply(const WatchDogMessage &message)
{
    if (m_socket->state() == QLocalSocket::ConnectedState)
        m_socket->write(message.encode());
}
