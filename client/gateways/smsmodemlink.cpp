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

// An answer that carries message texts: the read of one position, or the listing.
bool carriesMessages(const QString &line)
{
    return line.startsWith(QLatin1String("+CMGR:")) || line.startsWith(QLatin1String("+CMGL:"));
}

// A message and the modem's result line come in one burst; more than this is no SIM answer and
// only its result lines are still looked at.
const qsizetype MaxAnswerLines = 2000;

} // namespace

SmsModemLink::SmsModemLink(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SmsModemLink::onTimeout);
    connect(&m_port, &SerialBusPort::readyRead, this, &SmsModemLink::onReadyRead);
    connect(&m_port, &SerialBusPort::lost, this, &SmsModemLink::onPortLost);
    m_port.setReopenInterval(m_timings.reprobeMs);
}

SmsModemLink::~SmsModemLink()
{
    stop();
}

void SmsModemLink::setTimings(const Timings &timings)
{
    m_timings = timings;
    // The port's own loss report names this interval: the search below is its retry.
    m_port.setReopenInterval(m_timings.reprobeMs);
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
    m_inText = false;
    m_port.close();
    m_state = State::Stopped;
}

bool SmsModemLink::isIdle() const
{
    return m_state == State::Idle && !m_hasCurrent && m_queue.empty();
}

bool SmsModemLink::openPort(const QString &path)
{
    if (m_port.open(path, QStringLiteral("115200,n,8,1")).error != SerialBusPort::OpenError::None)
        return false;
    QSerialPort *line = m_port.serialPort();
    line->setFlowControl(QSerialPort::HardwareControl);
    line->setDataTerminalReady(false);
    // A line without modem-control lines (a pseudo-terminal) refuses some of these; the modem
    // still talks.
    line->clearError();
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
    m_inText = false;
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
    if (m_inText) {
        // Behind a message header every line is the sender's text, whatever it says, until the
        // modem's last result line: a text reading "OK", "ERROR" or "+CMTI: ..." is text.
        if (!line.trimmed().isEmpty())
            log(QStringLiteral("<-") + line);
        if (m_response.size() < MaxAnswerLines || isFinalError(line) || line == QLatin1String("OK"))
            m_response << line;
        if (isFinalError(line) || line == QLatin1String("OK"))
            m_state = State::AwaitEnd;
        if (m_state == State::AwaitEnd)
            m_timer.start(m_timings.answerSettleMs);
        return;
    }
    if (line.trimmed().isEmpty() || line.trimmed() == m_lastCommand.trimmed())
        return; // blank lines and the modem's echo of what was written
    log(QStringLiteral("<-") + line);
    takeLine(line);
}

void SmsModemLink::takeLine(const QString &line)
{
    if (line.trimmed().isEmpty())
        return;
    if (line.startsWith(QLatin1String("+CMTI:"))) {
        emit systemTalk(line);
        if (const int position = announcedPosition(line)) {
            // Read before replies still waiting; never inside one on the line.
            queueRead(position);
            next();
        }
        return;
    }
    switch (m_state) {
    case State::AwaitResult:
        m_response << line;
        if ((m_current.simPosition > 0 || m_current.listUnread) && carriesMessages(line))
            m_inText = true;
        else if (line == QLatin1String("OK"))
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

void SmsModemLink::queueRead(int position)
{
    // A read still waiting is the same read, whenever it was asked for; one already on the line
    // is not: what it reads is gone after it. A second read would come after the first had freed
    // the position, and find it empty (an error, and a deletion that can hit the next message
    // stored there) or holding a newer message ahead of that one's own announcement.
    const auto waiting = std::find_if(m_queue.cbegin(), m_queue.cend(),
                                      [position](const Job &job) { return job.simPosition == position; });
    if (waiting != m_queue.cend())
        return;
    // Behind the reads that wait already, so that commands are obeyed in the order they came;
    // ahead of the replies, so that the sender of a command is not kept waiting for a list.
    const auto firstReply = std::find_if(m_queue.cbegin(), m_queue.cend(),
                                         [](const Job &job) { return !job.reply.number.isEmpty(); });
    m_queue.insert(firstReply, readJob(position, false));
}

SmsModemLink::Job SmsModemLink::readJob(int position, bool listed) const
{
    Job read;
    read.command = "AT+CMGR=" + QByteArray::number(position);
    read.log = QStringLiteral("->AT+CMGR=%1 (get this message)").arg(position);
    read.simPosition = position;
    read.listed = listed;
    return read;
}

void SmsModemLink::answerEnded()
{
    // The modem writes its result last: the last result line ends the answer, and what came
    // behind it in the same burst (an announcement) is the modem's own.
    qsizetype end = m_response.size() - 1;
    while (end > 0 && !isFinalError(m_response.at(end)) && m_response.at(end) != QLatin1String("OK"))
        --end;
    const QStringList behind = m_response.mid(end + 1);
    m_response = m_response.mid(0, end + 1);
    m_inText = false;
    finishJob(m_response.constLast() == QLatin1String("OK"));
    for (const QString &line : behind)
        takeLine(line);
}

void SmsModemLink::finishJob(bool ok)
{
    // Lines behind the result in the same read (an announcement) are still to be handled.
    m_timer.stop();
    const Job job = m_current;
    const QString answer =
        m_timedOut ? QStringLiteral("no answer in time") : m_response.value(m_response.size() - 1);
    m_inText = false;
    if (job.listUnread && ok) {
        readListedPositions();
        return;
    }
    if (job.simPosition > 0) {
        std::optional<SmsMessage> message;
        if (ok) {
            // The text is every line behind the header up to the result line, without the blank
            // line the modem writes before its result; an empty message has an empty text.
            const auto at = std::find_if(m_response.cbegin(), m_response.cend(), [](const QString &line) {
                return line.startsWith(QLatin1String("+CMGR:"));
            });
            const qsizetype header = at == m_response.cend() ? -1 : at - m_response.cbegin();
            QStringList text = header < 0 ? QStringList() : m_response.mid(header + 1);
            if (!text.isEmpty())
                text.removeLast(); // the result line
            while (!text.isEmpty() && text.constLast().trimmed().isEmpty())
                text.removeLast();
            const QString report =
                m_response.value(header) + QLatin1Char('\n') + text.join(QStringLiteral("\r\n"));
            message = SmsMessage::fromReport(report, job.listed);
            if (!message)
                emit systemTalk(m_response.mid(0, m_response.size() - 1).join(QStringLiteral("\r\n")));
        } else {
            emit monitorLine(Warning, QStringLiteral("The SMS modem could not read SIM position %1: %2")
                                          .arg(job.simPosition)
                                          .arg(answer));
        }
        // A position the modem answered for is freed, read or not: a message left behind would
        // fill the SIM. One that got no answer stays for the listing at the next set-up.
        if (!m_timedOut) {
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

void SmsModemLink::readListedPositions()
{
    // Only the positions are taken from the listing: a text line made to look like a header
    // names at most a position, and reading that position gives its true sender and text.
    static const QRegularExpression header(QStringLiteral("^\\+CMGL: (\\d+),"));
    QList<int> positions;
    for (const QString &line : std::as_const(m_response)) {
        const QRegularExpressionMatch m = header.match(line);
        const int position = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (position > 0 && !positions.contains(position))
            positions.append(position);
    }
    // Read next, in the order they were listed, each freed after it is read; ahead of messages
    // announced since, which came after them. A message announced while the listing was on the
    // line may be named by both: it is read once, in its listed place (the listing has marked it
    // read).
    std::erase_if(m_queue, [&positions](const Job &job) { return positions.contains(job.simPosition); });
    for (auto it = positions.crbegin(); it != positions.crend(); ++it)
        m_queue.push_front(readJob(*it, true));
    m_hasCurrent = false;
    m_state = State::Idle;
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
    case State::AwaitEnd:
        // After a stall the rest of the answer may be waiting unread while this wait ran out:
        // it is taken first, and a line that came restarts the wait.
        m_port.readWaiting();
        if (m_state == State::AwaitEnd && !m_timer.isActive())
            answerEnded();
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

void SmsModemLink::onPortLost(const QString &message)
{
    // The port has closed itself. It is looked for again by the search, not reopened by itself
    // meanwhile: the modem may come back on another port.
    m_port.close();
    if (m_state == State::Probing) {
        // A candidate that fails while it is asked is no modem.
        m_timer.stop();
        probeNext();
        return;
    }
    if (m_state != State::Lost && m_state != State::Stopped)
        lose(message);
}

void SmsModemLink::lose(const QString &why)
{
    m_timer.stop();
    const qsizetype replies = std::count_if(m_queue.cbegin(), m_queue.cend(),
                                            [](const Job &job) { return !job.reply.number.isEmpty(); }) +
                              (m_hasCurrent && !m_current.reply.number.isEmpty() ? 1 : 0);
    m_queue.clear();
    m_hasCurrent = false;
    m_inText = false;
    m_buffer.clear();
    m_port.close();
    QString comment = QStringLiteral("The SMS modem is gone. ") + why;
    if (replies > 0)
        comment += QStringLiteral("; %1 SMS replies were not sent").arg(replies);
    emit monitorLine(Error, comment);
    m_state = State::Lost;
    m_timer.start(m_timings.reprobeMs);
}
