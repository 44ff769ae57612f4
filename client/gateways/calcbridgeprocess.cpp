/*
 * Runs the Calc bridge as a child Python process and talks to it in text lines. Commands go to its
 * standard input, and replies on its standard output are split into lines and turned into
 * SpreadsheetBridge signals. start() launches the process, a READY line marks the link up, setCell
 * sends SET lines only while linked, and stop() sends QUIT before killing the process. The flags
 * m_linked, m_failed and m_stopping decide which signal, if any, an ending process gives.
 */
#include "calcbridgeprocess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

CalcBridgeProcess::CalcBridgeProcess(QString unoConnect, QString document, int timeoutSeconds,
                                     QObject *parent)
    : SpreadsheetBridge(parent), m_connect(std::move(unoConnect)), m_document(std::move(document)),
      m_timeoutSeconds(timeoutSeconds)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CalcBridgeProcess::readLines);
    // Only a failure to start is reported here; an exit or crash is handled by the finished
    // handler.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit linkFailed(false,
                            QStringLiteral("the bridge to Calc cannot start: ") + m_process.errorString());
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) {
        // Remaining output is drained first, so a last READY, ERROR or TIMEOUT line updates the
        // flags before they are read below.
        readLines();
        if (m_stopping)
            return;
        const QString why = QStringLiteral("the bridge to Calc ended (exit %1): %2")
                                .arg(code)
                                .arg(QString::fromUtf8(m_process.readAllStandardError()).trimmed().left(300));
        // If the link was up, the end is a loss; otherwise it is a link failure, unless a TIMEOUT
        // or ERROR line has already reported one.
        if (m_linked)
            emit lost(why);
        else if (!m_failed)
            emit linkFailed(false, why);
        m_linked = false;
    });
}

CalcBridgeProcess::~CalcBridgeProcess()
{
    stop();
}

QString CalcBridgeProcess::bridgeProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vantorel-calcbridge");
}

void CalcBridgeProcess::start()
{
    // Any running bridge is ended first, and the flags and line buffer are reset so nothing from
    // the old process leaks into the new link.
    stop();
    m_stopping = false;
    m_linked = false;
    m_failed = false;
    m_pending.clear();
    const QString program = bridgeProgram();
    if (!QFileInfo(program).isFile()) {
        emit linkFailed(false, QStringLiteral("the bridge to Calc %1 is missing").arg(program));
        return;
    }
    // The distribution's Python carries the UNO module; another python3 first on the PATH may not.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    m_process.start(python, {program, QStringLiteral("--connect"), m_connect, QStringLiteral("--document"),
                             m_document, QStringLiteral("--timeout"), QString::number(m_timeoutSeconds)});
}

void CalcBridgeProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_stopping = true;
    m_process.write("QUIT\n");
    m_process.closeWriteChannel();
    // Waits 2 s for a clean exit after QUIT and end of input, then kills the process and waits 1 s
    // more.
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    m_linked = false;
}

void CalcBridgeProcess::setCell(int row, int column, const QString &text)
{
    if (!m_linked)
        return;
    // Percent encoding keeps spaces and newlines in the text from breaking the line format, e.g.
    // "a b" is sent as a%20b.
    m_process.write(QStringLiteral("SET %1 %2 ").arg(row).arg(column).toUtf8() +
                    QUrl::toPercentEncoding(text) + "\n");
}

void CalcBridgeProcess::readLines()
{
    // Output may arrive in pieces, so bytes without a newline wait in m_pending for the rest of
    // their line.
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.size() <= MaxLine)
            handleLine(line.trimmed());
    }
    // A partial line already longer than MaxLine is discarded, so a bridge that never ends a line
    // cannot grow the buffer without bound.
    if (m_pending.size() > MaxLine)
        m_pending.clear();
}

void CalcBridgeProcess::handleLine(const QByteArray &line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray &verb = words.value(0);
    // text(i) decodes word i, and a missing word decodes to an empty string.
    const auto text = [&](int i) { return QUrl::fromPercentEncoding(words.value(i)); };
    if (verb == "READY") {
        m_linked = true;
        emit linked();
    } else if (verb == "CELL" && words.size() >= 3) {
        bool rowOk = false, columnOk = false;
        const int row = words.at(1).toInt(&rowOk);
        const int column = words.at(2).toInt(&columnOk);
        // A CELL line whose row or column is not an integer is ignored.
        if (rowOk && columnOk)
            emit cellChanged(row, column, text(3));
    } else if (verb == "TIMEOUT") {
        m_failed = true;
        emit linkFailed(true, text(1));
    } else if (verb == "ERROR") {
        // After READY an ERROR is only a problem; before it, the ERROR is a link failure, and
        // m_failed keeps the finished handler from reporting it again.
        if (m_linked) {
            emit problem(text(1));
        } else {
            m_failed = true;
            emit linkFailed(false, text(1));
        }
    }
}
