#include "smsmodemlink.h"

#include <QRegularExpression>

namespace {

const QString Warning = QStringLiteral("Warning **");
const QString Error = QStringLiteral("ERROR ***");
const char CtrlZ = 26;
// More than this without a line end is no modem talking: it is dropped.
const qsizetype MaxPendingBytes = 16 * 1024;
const char Escape = 27;

bool isFinalError(const QString &line)
{
    return line == QLatin1String("ERROR") || line.startsWith(QLatin1String("+CMS ERROR")) ||
           line.startsWith(QLatin1String("+CME ERROR"));
}

// The SIM position of a new-message announcement (+CMTI: "SM",3); 0 when there is none.
int announcedPosition(const QString &line)
{
    const qsizetype comma = line.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return 0;
    bool ok = false;
    const int position = line.mid(comma + 1).trimmed().toInt(&ok);
    return ok && position > 0 ? position : 0;
}

} // namespace

SmsModemLink::SmsModemLink(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SmsModemLink::onTimeout);
    connect(&m_port, &QSerialPort::readyRead, this, &SmsModemLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SmsModemLink::onPortError);
}

SmsModemLink::~SmsModemLink()
{
    stop();
}

void SmsModemLink::start()
{
    m_everFound = false;
    m_probeList = m_candidates ? m_candidates() : QStringList();
    m_state = State::Probing;
    probeNext();
}

void SmsModemLink::stop()
{
    m_timer.stop();
    m_queue.clear();
    m_hasCurrent = false;
    if (m_port.isOpen())
        m_port.close();
    m_state = State::Stopped;
}

bool SmsModemLink::isIdle() const
{
    return m_state == State::Idle && !m_hasCurrent && m_queue.empty();
}

bool SmsModemLink::openPort(const QString &path)
{
    if (m_port.isOpen())
        m_port.close();
    m_port.setPortName(path);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::HardwareControl);
    m_port.setDataTerminalReady(false);
    // A line without modem-control lines (a pseudo-terminal) refuses some of these; the modem
    // still talks.
    m_port.clearError();
    return true;
}

void SmsModemLink::probeNext()
{
    while (!m_probeList.isEmpty()) {
        const QString path = m_probeList.takeFirst();
        if (!openPort(path))
            continue;
        m_portPath = path;
        m_buffer.clear();
        m_port.write("AT\r");
        m_timer.start(m_timings.probeAnswerMs);
        return;
    }
    m_portPath.clear();
    if (m_port.isOpen())
        m_port.close();
    if (m_everFound) {
        // Gone before: keep looking at the probe interval.
        m_state = State::Lost;
        m_timer.start(m_timings.reprobeMs);
        return;
    }
    m_state = State::Stopped;
    emit notFound();
}

void SmsModemLink::probeAnswered()
{
    m_timer.stop();
    m_buffer.clear();
    m_state = State::Idle;
    if (m_everFound)
        emit monitorLine(QStringLiteral("SMS"),
                         QStringLiteral("The SMS modem answers again on ") + m_portPath);
    m_everFound = true;
    emit found(m_portPath);
    setUp();
}

void SmsModemLink::setUp()
{
    Job textMode;
    textMode.command = "AT+cmgf=1";
    textMode.log = QStringLiteral("->AT+CMGF=1  (set text mode)");
    Job notify;
    notify.command = "AT+CNMI=2,1,0,0,0";
    notify.log = QStringLiteral("->AT+CNMI  (Request unsolicited notification from Modem)");
    notify.waitBeforeMs = m_timings.setupGapMs;
    // Only messages already read, and sent ones, are freed; an unread one stays until it is read.
    Job clear;
    clear.command = "AT+CMGD=1,2";
    clear.log = QStringLiteral("->AT+CMGD=1,2  (delete read and sent messages from SIM)");
    Job unread;
    unread.command = "AT+CMGL=\"REC UNREAD\"";
    unread.log = QStringLiteral("->AT+CMGL=\"REC UNREAD\"  (messages that came while SMS control was off)");
    unread.listUnread = true;
    for (const Job &job : {textMode, notify, clear, unread})
        enqueue(job);
}

void SmsModemLink::send(const QList<SmsReply> &replies)
{
    for (const SmsReply &reply : replies) {
        Job job;
        job.reply = reply;
        job.waitBeforeMs = paced(reply.waitBeforeMs);
        job.waitAfterMs = paced(reply.waitAfterMs);
        enqueue(job);
    }
}

void SmsModemLink::enqueue(const Job &job, bool first)
{
    if (first)
        m_queue.push_front(job);
    else
        m_queue.push_back(job);
    next();
}

void SmsModemLink::next()
{
    if (m_state != State::Idle || m_hasCurrent || m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_hasCurrent = true;
    if (m_current.waitBeforeMs > 0) {
        m_state = State::Pausing;
        m_afterPause = false;
        m_timer.start(m_current.waitBeforeMs);
        return;
    }
    writeJob();
}

void SmsModemLink::writeJob()
{
    m_response.clear();
    m_timedOut = false;
    if (!m_current.reply.number.isEmpty()) {
        const QString number = m_current.reply.number;
        log(QStringLiteral("->AT+CMGS=\"%1\" (prepare to send to this number)").arg(number));
        m_lastCommand = QStringLiteral("AT+CMGS=\"%1\"").arg(number);
        m_state = State::AwaitPrompt;
        m_timer.start(m_timings.promptMs);
        write(m_lastCommand.toLatin1() + '\r');
        return;
    }
    log(m_current.log);
    m_lastCommand = QString::fromLatin1(m_current.command);
    m_state = State::AwaitResult;
    m_timer.start(m_timings.commandMs);
    write(m_current.command + '\r');
}

bool SmsModemLink::write(const QByteArray &bytes)
{
    if (m_port.write(bytes) < 0) {
        lose(QStringLiteral("writing failed: ") + m_port.errorString());
        return false;
    }
    return true;
}

void SmsModemLink::onReadyRead()
{
    m_buffer += m_port.readAll();
    if (m_state == State::Probing) {
        if (m_buffer.contains("OK"))
            probeAnswered();
        return;
    }
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        QString line = QString::fromLatin1(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        line.remove(QLatin1Char('\r'));
        handleLine(line);
    }
    if (m_buffer.size() > MaxPendingBytes) {
        emit monitorLine(
            Warning, QStringLiteral("The SMS modem on %1 sent %2 bytes without a line end; they are dropped")
                         .arg(m_portPath)
                         .arg(m_buffer.size()));
        m_buffer.clear();
    }
    if (m_state == State::AwaitPrompt && m_buffer.contains('>')) {
        m_buffer.remove(0, m_buffer.indexOf('>') + 1);
        log(QStringLiteral("<->"));
        const SmsReply &reply = m_current.reply;
        log(QStringLiteral("->%1 (the actual message)").arg(reply.preview));
        log(QStringLiteral("->  (initiate send)"));
        m_lastCommand = QString(reply.text).remove(QLatin1Char('\r'));
        m_state = State::AwaitReport;
        m_timer.start(m_timings.sendReportMs);
        write(reply.text.toLatin1() + CtrlZ);
    }
}

void SmsModemLink::handleLine(const QString &line)
{
    if (line.trimmed().isEmpty() || line.trimmed() == m_lastCommand.trimmed())
        return; // blank lines and the modem's echo of what was written
    log(QStringLiteral("<-") + line);
    if (line.startsWith(QLatin1String("+CMTI:"))) {
        emit systemTalk(line);
        if (const int position = announcedPosition(line)) {
            Job read;
            read.command = "AT+CMGR=" + QByteArray::number(position);
            read.log = QStringLiteral("->AT+CMGR=%1 (get this message)").arg(position);
            read.simPosition = position;
            // Read next, before replies still waiting; never inside one on the line.
            enqueue(read, true);
        }
        return;
    }
    switch (m_state) {
    case State::AwaitResult:
        m_response << line;
        if (line == QLatin1String("OK"))
            finishJob(true);
        else if (isFinalError(line))
            finishJob(false);
        break;
    case State::AwaitReport:
        m_response << line;
        if (line.startsWith(QLatin1String("+CMGS")))
            log(QString());
        if (line == QLatin1String("OK"))
            finishJob(true);
        else if (isFinalError(line))
            finishJob(false);
        break;
    case State::AwaitPrompt:
        if (isFinalError(line)) {
            m_response << line;
            finishJob(false);
        }
        break;
    default:
        emit systemTalk(line);
        break;
    }
}

void SmsModemLink::finishJob(bool ok)
{
    // Lines behind the result in the same read (an announcement) are still to be handled.
    m_timer.stop();
    const Job job = m_current;
    const QString answer =
        m_timedOut ? QStringLiteral("no answer in time") : m_response.value(m_response.size() - 1);
    if (job.listUnread && ok) {
        takeListedMessages();
        return;
    }
    if (job.simPosition > 0) {
        // The report without its closing result line.
        const QString received = m_response.mid(0, m_response.size() - 1).join(QStringLiteral("\r\n"));
        const auto message = ok ? SmsMessage::fromReport(received) : std::nullopt;
        if (!ok) {
            // Not read: the message stays on the SIM.
            emit monitorLine(Warning, QStringLiteral("The SMS modem could not read SIM position %1: %2")
                                          .arg(job.simPosition)
                                          .arg(answer));
        } else {
            if (!message)
                emit systemTalk(received);
            Job remove;
            remove.command = "AT+CMGD=" + QByteArray::number(job.simPosition);
            remove.log = QStringLiteral("->AT+CMGD=%1  (delete this from SIM)").arg(job.simPosition);
            m_queue.push_front(remove);
        }
        m_hasCurrent = false;
        m_state = State::Idle;
        if (message)
            emit messageReceived(*message);
        next();
        return;
    }
    if (!job.reply.number.isEmpty()) {
        if (!ok)
            emit monitorLine(Error, QStringLiteral("The SMS reply \"%1\" to %2 was not sent: %3")
                                        .arg(job.reply.preview, job.reply.number, answer));
    } else {
        if (!ok)
            emit monitorLine(Warning, QStringLiteral("The SMS modem answered %1 to %2")
                                          .arg(answer, QString::fromLatin1(job.command)));
        if (!m_response.isEmpty())
            emit systemTalk(m_response.join(QStringLiteral("\r\n")));
    }
    m_hasCurrent = false;
    if (job.waitAfterMs > 0) {
        m_state = State::Pausing;
        m_afterPause = true;
        m_timer.start(job.waitAfterMs);
        return;
    }
    m_state = State::Idle;
    next();
}

void SmsModemLink::takeListedMessages()
{
    static const QRegularExpression header(QStringLiteral("^\\+CMGL: (\\d+),\"REC UNREAD\",\"([^\"]*)\""));
    QList<std::pair<int, SmsMessage>> messages;
    for (const QString &line : m_response.mid(0, m_response.size() - 1)) {
        const QRegularExpressionMatch m = header.match(line);
        if (m.hasMatch()) {
            messages.append({m.captured(1).toInt(), SmsMessage{m.captured(2), QString()}});
        } else if (!messages.isEmpty()) {
            QString &text = messages.last().second.text;
            text += (text.isEmpty() ? QString() : QStringLiteral("\r\n")) + line;
        }
    }
    // Freed after all of them are handed on, in the order they were listed.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        Job remove;
        remove.command = "AT+CMGD=" + QByteArray::number(it->first);
        remove.log = QStringLiteral("->AT+CMGD=%1  (delete this from SIM)").arg(it->first);
        m_queue.push_front(remove);
    }
    m_hasCurrent = false;
    m_state = State::Idle;
    for (const auto &[position, message] : messages)
        emit messageReceived(message);
    next();
}

void SmsModemLink::onTimeout()
{
    switch (m_state) {
    case State::Probing:
        probeNext();
        break;
    case State::Pausing:
        if (m_afterPause) {
            m_state = State::Idle;
            next();
        } else {
            writeJob();
        }
        break;
    case State::AwaitPrompt:
        // Leave the half-begun message, so the modem takes commands again.
        m_port.write(QByteArray(1, Escape));
        [[fallthrough]];
    case State::AwaitResult:
    case State::AwaitReport:
        m_timedOut = true;
        finishJob(false);
        break;
    case State::Lost:
        m_probeList = m_candidates ? m_candidates() : QStringList();
        m_state = State::Probing;
        probeNext();
        break;
    default:
        break;
    }
}

void SmsModemLink::onPortError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::ResourceError && m_state != State::Probing && m_state != State::Lost &&
        m_state != State::Stopped)
        lose(m_port.errorString());
}

void SmsModemLink::lose(const QString &why)
{
    m_timer.stop();
    const qsizetype replies = std::count_if(m_queue.cbegin(), m_queue.cend(),
                                            [](const Job &job) { return !job.reply.number.isEmpty(); }) +
                              (m_hasCurrent && !m_current.reply.number.isEmpty() ? 1 : 0);
    m_queue.clear();
    m_hasCurrent = false;
    m_buffer.clear();
    if (m_port.isOpen())
        m_port.close();
    QString comment = QStringLiteral("The SMS modem on %1 is gone (%2); it is looked for again every %3 s")
                          .arg(m_portPath, why)
                          .arg(m_timings.reprobeMs / 1000.0);
    if (replies > 0)
        comment += QStringLiteral("; %1 SMS replies were not sent").arg(replies);
    emit monitorLine(Error, comment);
    m_state = State::Lost;
    m_timer.start(m_timings.reprobeMs);
}
