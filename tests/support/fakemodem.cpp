/*
 * Plays a text-mode GSM modem on the master end of a pseudo-terminal whose slave path the client
 * opens. Incoming bytes are echoed and gathered into lines ended by carriage return; command
 * records each line and answers it, and after a send prompt the bytes up to CtrlZ become a sent
 * message while Escape cancels. Stored messages sit in m_sim by position; deliver adds one and
 * announces it once notification is on. Answers go out in two halves 5 ms apart, so the client has
 * to handle split replies.
 */
#include "fakemodem.h"

#include <QRegularExpression>
#include <QTimer>

namespace {
const char CtrlZ = 26;
const char Escape = 27;
} // namespace

FakeModem::FakeModem() : m_pty(std::make_unique<PtyPair>())
{
    m_path = m_pty->slavePath();
    // Gives each accepted message its send time in m_sent.
    m_clock.start();
    connect(m_pty.get(), &PtyPair::masterReceived, this, &FakeModem::received);
}

FakeModem::~FakeModem() = default;

void FakeModem::unplug()
{
    // Once unplugged, output drops everything and a pending second half is not written.
    m_pty.reset();
}

void FakeModem::answer(const QByteArray &bytes)
{
    output(bytes, true);
}

void FakeModem::output(const QByteArray &bytes, bool inPieces)
{
    // Whatever comes while the second piece of an answer waits goes behind it, as on a real line.
    if (!m_pty)
        return;
    // While a second half waits, later bytes queue behind it, so an echo never lands inside an
    // answer.
    if (!m_pending.isEmpty()) {
        m_pending += bytes;
        return;
    }
    // Echoes go out whole, and a single byte cannot be split.
    if (!inPieces || bytes.size() < 2) {
        m_pty->writeMaster(bytes);
        return;
    }
    // For "\r\nOK\r\n" (6 bytes) "\r\nO" goes now and "K\r\n" 5 ms later.
    const qsizetype half = bytes.size() / 2;
    m_pty->writeMaster(bytes.left(half));
    m_pending = bytes.mid(half);
    // Writes everything queued meanwhile, then clears, so later output goes out directly again.
    QTimer::singleShot(5, this, [this] {
        if (m_pty)
            m_pty->writeMaster(m_pending);
        m_pending.clear();
    });
}

void FakeModem::received(const QByteArray &bytes)
{
    for (const char c : bytes) {
        // In a message body, bytes are echoed and kept as text, carriage returns included, and are
        // not parsed as commands.
        if (m_takingText) {
            if (c == CtrlZ || c == Escape) {
                m_takingText = false;
                const QString text = QString::fromLatin1(m_line);
                m_line.clear();
                // Escape records "<escape>", stores nothing and sends no answer.
                if (c == Escape) {
                    m_commands << QStringLiteral("<escape>");
                    continue;
                }
                m_commands << text + QStringLiteral("^Z");
                // With m_refuseSends set, each send is recorded as a command but gets an error and
                // no Sent entry.
                if (m_refuseSends) {
                    answer("\r\n+CMS ERROR: 500\r\n");
                    continue;
                }
                // m_sentCount grows only on accepted sends, so references run 1, 2, 3.
                m_sent << Sent{m_sendTo, text, m_clock.elapsed()};
                answer(QStringLiteral("\r\n+CMGS: %1\r\n\r\nOK\r\n").arg(++m_sentCount).toLatin1());
            } else {
                m_line += c;
                output(QByteArray(1, c), false); // echo
            }
            continue;
        }
        output(QByteArray(1, c), false); // echo
        // Only carriage return ends a command; line feeds are skipped, lines are trimmed and empty
        // ones dropped.
        if (c == '\r') {
            const QString line = QString::fromLatin1(m_line).trimmed();
            m_line.clear();
            if (!line.isEmpty())
                command(line);
        } else if (c != '\n') {
            m_line += c;
        }
    }
}

void FakeModem::command(const QString &line)
{
    m_commands << line;
    // Matching uses the upper-cased line, so "at" works too; the send pattern uses the line as
    // typed, so the number keeps its case, and it needs AT+CMGF=1 first or the answer is ERROR.
    const QString upper = line.toUpper();
    static const QRegularExpression read(QStringLiteral("^AT\\+CMGR=(\\d+)$"));
    static const QRegularExpression remove(QStringLiteral("^AT\\+CMGD=(\\d+)(?:,(\\d))?$"));
    static const QRegularExpression send(QStringLiteral("^AT\\+CMGS=\"([^\"]*)\"$"));
    QRegularExpressionMatch m;
    if (upper == QLatin1String("AT")) {
        answer("\r\nOK\r\n");
    } else if (upper == QLatin1String("AT+CMGF=1")) {
        m_textMode = true;
        answer("\r\nOK\r\n");
    } else if (upper == QLatin1String("AT+CNMI=2,1,0,0,0")) {
        m_notify = true;
        answer("\r\nOK\r\n");
    } else if ((m = read.match(upper)).hasMatch()) {
        const int position = m.captured(1).toInt();
        // An empty position gets the error reply and no report.
        if (!m_sim.contains(position)) {
            answer("\r\n+CMS ERROR: 321\r\n");
            return;
        }
        Stored &stored = m_sim[position];
        const QString report =
            QStringLiteral("\r\n+CMGR: \"%1\",\"%2\",,\"24/05/24,12:00:00+04\"\r\n%3\r\n\r\nOK\r\n")
                .arg(stored.status, stored.number, stored.text);
        // The report is built first, so an unread message is shown as "REC UNREAD" once and only
        // later reads say "REC READ".
        if (stored.status == QLatin1String("REC UNREAD"))
            stored.status = QStringLiteral("REC READ");
        answer(report.toLatin1());
    } else if (upper == QLatin1String("AT+CMGL=\"REC UNREAD\"")) {
        QString listing;
        // Each listed message becomes read, so a second listing returns only OK.
        for (auto it = m_sim.begin(); it != m_sim.end(); ++it) {
            if (it->status != QLatin1String("REC UNREAD"))
                continue;
            listing += QStringLiteral("\r\n+CMGL: %1,\"REC UNREAD\",\"%2\",,\"24/05/24,11:00:00+04\"\r\n%3")
                           .arg(it.key())
                           .arg(it->number, it->text);
            it->status = QStringLiteral("REC READ");
        }
        answer((listing + QStringLiteral("\r\n\r\nOK\r\n")).toLatin1());
    } else if ((m = remove.match(upper)).hasMatch()) {
        // Without a second field only that position goes, and a missing one is no error; with 2,
        // every message that is not unread goes whatever the position; any other flag removes
        // nothing, yet all three answer OK.
        if (m.captured(2).isEmpty()) {
            m_sim.remove(m.captured(1).toInt());
        } else if (m.captured(2) == QLatin1String("2")) {
            for (auto it = m_sim.begin(); it != m_sim.end();) {
                if (it->status != QLatin1String("REC UNREAD"))
                    it = m_sim.erase(it);
                else
                    ++it;
            }
        }
        answer("\r\nOK\r\n");
    } else if ((m = send.match(line)).hasMatch() && m_textMode) {
        m_sendTo = m.captured(1);
        m_takingText = true;
        answer("\r\n> ");
    } else {
        answer("\r\nERROR\r\n");
    }
}

void FakeModem::keep(int position, const QString &status, const QString &number, const QString &text)
{
    // A message already at that position is replaced.
    m_sim.insert(position, Stored{status, number, text});
}

int FakeModem::deliver(const QString &number, const QString &text)
{
    // Takes the lowest free position from 1; with 1, 2 and 4 taken it is 3.
    int position = 1;
    while (m_sim.contains(position))
        ++position;
    m_sim.insert(position, Stored{QStringLiteral("REC UNREAD"), number, text});
    // The arrival is announced only after AT+CNMI=2,1,0,0,0.
    if (m_notify)
        answer(QStringLiteral("\r\n+CMTI: \"SM\",%1\r\n").arg(position).toLatin1());
    return position;
}
