/*
 * Serves SMTP from a thread owned by SmtpSink. SmtpSinkServer is moved there, and the sink's
 * constructor and destructor run its listen and close on that thread through blocking queued
 * calls. Each accepted socket gets a Session whose state decides how the next CRLF-ended line is
 * read, so the authentication exchanges and the message body are separate modes of one line
 * handler. The test's settings and finished mails cross between the threads only through the
 * sink's mutex-guarded members.
 */
#include "smtpsink.h"

#include "testaddress.h"

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// The listening side, living on the sink's thread; every socket it makes lives there too.
class SmtpSinkServer : public QObject
{
public:
    explicit SmtpSinkServer(SmtpSink &sink) : m_sink(sink) {}

    // Port 0 lets the system pick a free port; 0 is returned on failure, which isListening() reads
    // as not listening.
    quint16 listen(const QString &address)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &SmtpSinkServer::accept);
        return m_server.listen(QHostAddress(address), 0) ? m_server.serverPort() : 0;
    }

    void close()
    {
        m_server.close();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            // Cut off from this object before abort, so the disconnected handler cannot delete the
            // session and socket a second time.
            it.key()->disconnect(this);
            it.key()->abort();
            delete it.key();
            delete it.value();
        }
        m_sessions.clear();
    }

private:
    // One client connection's progress; buffer keeps the bytes after the last CRLF until the line
    // is complete.
    struct Session
    {
        enum class State
        {
            Command,
            AuthPlain,
            AuthLoginUser,
            AuthLoginPassword,
            Data
        };
        State state = State::Command;
        QByteArray buffer;
        // The user name held between the two AUTH LOGIN steps.
        QByteArray login;
        // Built up across MAIL, RCPT and DATA. Login and password stay after each message, so
        // later mails on the same connection carry them too.
        SmtpSink::Mail mail;
    };

    void accept();
    void read(QTcpSocket *socket);
    void handleLine(QTcpSocket *socket, Session &session, const QByteArray &line);
    void authenticate(QTcpSocket *socket, Session &session, const QByteArray &login,
                      const QByteArray &password);

    SmtpSink &m_sink;
    QTcpServer m_server;
    QHash<QTcpSocket *, Session *> m_sessions;
};

// Example address: for pid 12345, a = 10 + 105 = 115 and b = (51 % 50) * 5 + 4 = 9, giving
// 127.115.9.25.
SmtpSink::SmtpSink()
{
    // A host number of the sink's own, apart from the simulated PCs of the test.
    m_address = TestAddress::loopback(4, 25);
    m_server = new SmtpSinkServer(*this);
    m_server->moveToThread(&m_thread);
    m_thread.start();
    // The thread is started first, and the blocking call returns only after listen has run there,
    // so m_port is set when the constructor ends.
    QMetaObject::invokeMethod(
        m_server, [this] { m_port = m_server->listen(m_address); }, Qt::BlockingQueuedConnection);
}

SmtpSink::~SmtpSink()
{
    // The server and its sockets live on the sink's thread, so they are closed and deleted there.
    // The call blocks until that is done, before the thread is stopped.
    QMetaObject::invokeMethod(
        m_server,
        [this] {
            m_server->close();
            delete m_server;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void SmtpSink::refuseRecipient(const QByteArray &address)
{
    // Each of these accessors is called from both the test thread and the server thread.
    QMutexLocker lock(&m_mutex);
    m_refused.insert(address);
}

void SmtpSink::requirePassword(const QByteArray &password)
{
    QMutexLocker lock(&m_mutex);
    m_password = password;
}

QList<SmtpSink::Mail> SmtpSink::mails() const
{
    QMutexLocker lock(&m_mutex);
    return m_mails;
}

bool SmtpSink::refuses(const QByteArray &address) const
{
    QMutexLocker lock(&m_mutex);
    return m_refused.contains(address);
}

bool SmtpSink::passwordAccepted(const QByteArray &password) const
{
    QMutexLocker lock(&m_mutex);
    // An empty required password accepts any password.
    return m_password.isEmpty() || password == m_password;
}

void SmtpSink::received(const Mail &mail)
{
    QMutexLocker lock(&m_mutex);
    m_mails.append(mail);
}

void SmtpSinkServer::accept()
{
    // Drains every pending connection, not just one per signal.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_sessions.insert(socket, new Session);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            delete m_sessions.take(socket);
            // deleteLater, because the socket is still emitting this signal.
            socket->deleteLater();
        });
        // The greeting goes out first; clients wait for it before EHLO.
        socket->write("220 sink.localhost ESMTP\r\n");
    }
}

void SmtpSinkServer::read(QTcpSocket *socket)
{
    Session *session = m_sessions.value(socket);
    if (!session)
        return;
    session->buffer += socket->readAll();
    qsizetype end = 0;
    while ((end = session->buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = session->buffer.left(end);
        // The CRLF is removed along with the line; an incomplete tail stays in the buffer.
        session->buffer.remove(0, end + 2);
        handleLine(socket, *session, line);
        // QUIT can disconnect at once and delete this session, so the loop must not touch it
        // afterwards.
        if (!m_sessions.contains(socket))
            return;
    }
}

void SmtpSinkServer::authenticate(QTcpSocket *socket, Session &session, const QByteArray &login,
                                  const QByteArray &password)
{
    // Back to command mode whether the password is accepted or not; a refused login records
    // nothing.
    session.state = Session::State::Command;
    if (!m_sink.passwordAccepted(password)) {
        socket->write("535 5.7.8 Authentication credentials invalid\r\n");
        return;
    }
    session.mail.login = login;
    session.mail.password = password;
    socket->write("235 2.7.0 Authentication successful\r\n");
}

void SmtpSinkServer::handleLine(QTcpSocket *socket, Session &session, const QByteArray &line)
{
    switch (session.state) {
    case Session::State::Data:
        // A lone "." ends the message. The finished mail is copied to the sink, and the envelope
        // and body are cleared for the next message on the connection.
        if (line == ".") {
            session.state = Session::State::Command;
            m_sink.received(session.mail);
            session.mail.from.clear();
            session.mail.recipients.clear();
            session.mail.data.clear();
            socket->write("250 2.0.0 Ok: queued\r\n");
        } else {
            // Dot-stuffing is undone: "..hi" is stored as ".hi".
            session.mail.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
        }
        return;
    case Session::State::AuthPlain: {
        // The decoded text is authzid, login and password separated by NULs; value() gives an
        // empty array for a missing part.
        const QList<QByteArray> parts = QByteArray::fromBase64(line).split('\0');
        authenticate(socket, session, parts.value(1), parts.value(2));
        return;
    }
    case Session::State::AuthLoginUser:
        session.login = QByteArray::fromBase64(line);
        session.state = Session::State::AuthLoginPassword;
        // The second base64 challenge of AUTH LOGIN.
        socket->write("334 UGFzc3dvcmQ6\r\n");
        return;
    case Session::State::AuthLoginPassword:
        authenticate(socket, session, session.login, QByteArray::fromBase64(line));
        return;
    case Session::State::Command:
        break;
    }

    // Commands are matched case-insensitively, but addresses are taken from the original line.
    const QByteArray upper = line.toUpper();
    if (upper.startsWith("EHLO")) {
        socket->write("250-sink.localhost\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
    } else if (upper.startsWith("HELO")) {
        socket->write("250 sink.localhost\r\n");
    } else if (upper.startsWith("AUTH PLAIN")) {
        // Both AUTH keywords are 10 characters long. An initial response on the same line is fed
        // back through handleLine once the state is set, as if it had come as the next line.
        const QByteArray initial = line.mid(10).trimmed();
        session.state = Session::State::AuthPlain;
        if (initial.isEmpty())
            socket->write("334 \r\n");
        else
            handleLine(socket, session, initial);
    } else if (upper.startsWith("AUTH LOGIN")) {
        const QByteArray initial = line.mid(10).trimmed();
        session.state = Session::State::AuthLoginUser;
        if (initial.isEmpty())
            socket->write("334 VXNlcm5hbWU6\r\n");
        else
            handleLine(socket, session, initial);
    } else if (upper.startsWith("MAIL FROM:")) {
        session.mail.from = line.mid(10).trimmed();
        const qsizetype blank = session.mail.from.indexOf(' ');
        // "<a@b> SIZE=123" is kept as "<a@b>".
        if (blank > 0)
            session.mail.from.truncate(blank); // parameters such as SIZE=
        socket->write("250 2.1.0 Ok\r\n");
    } else if (upper.startsWith("RCPT TO:")) {
        const QByteArray recipient = line.mid(8).trimmed();
        QByteArray bare = recipient;
        // Brackets are stripped only to match the refused list; the recipient is stored with them.
        bare.replace('<', "").replace('>', "");
        if (m_sink.refuses(bare)) {
            socket->write("550 5.1.1 Recipient address rejected\r\n");
        } else {
            session.mail.recipients.append(recipient);
            socket->write("250 2.1.5 Ok\r\n");
        }
    } else if (upper == "DATA") {
        session.state = Session::State::Data;
        socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
    } else if (upper == "QUIT") {
        socket->write("221 2.0.0 Bye\r\n");
        socket->disconnectFromHost();
    } else if (upper == "RSET" || upper == "NOOP") {
        socket->write("250 2.0.0 Ok\r\n");
    } else {
        socket->write("502 5.5.2 Command not recognised\r\n");
    }
}
