#include "monitorlogwriter.h"

#include "monitorlogdatabase.h"

#include <QSqlError>

namespace {

const QString InsertSql = QStringLiteral(
    "INSERT INTO EventLog (Origin, Hexstring, TimeDateStamp, Macro, Comments, Area, Preset, AreaName, "
    "PresetName, Channel, ChannelName, ChannelLevel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// A number column: no value when empty, the number when the text is one, else the text as it is.
QVariant numberValue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::Int));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return text;
    if (value == double(qint64(value)))
        return qint64(value);
    return value;
}

QString lookup(const std::function<QString(int)> &f, const QString &a)
{
    return (f && !a.isEmpty()) ? f(a.toInt()) : QString();
}

QString lookup(const std::function<QString(int, int)> &f, const QString &a, const QString &b)
{
    return (f && !b.isEmpty()) ? f(a.toInt(), b.toInt()) : QString();
}

} // namespace

MonitorLogWriter::MonitorLogWriter(QObject *parent) : QObject(parent) {}

MonitorLogWriter::~MonitorLogWriter()
{
    close();
}

void MonitorLogWriter::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    m_failureReported = false;
    if (on)
        open();
    else
        close();
}

bool MonitorLogWriter::open()
{
    QString error;
    if (!MonitorLogDatabase::open(&error)) {
        reportFailure(error);
        return false;
    }
    // A log line is committed to the write-ahead log without waiting for the disk: a crash of the
    // client loses nothing, a power cut at most the last moments, and the decoder, which logs
    // every packet, never waits on a disk flush.
    QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    m_insert = QSqlQuery(MonitorLogDatabase::db());
    if (!m_insert.prepare(InsertSql)) {
        reportFailure(m_insert.lastError().text());
        m_insert = QSqlQuery();
        MonitorLogDatabase::close();
        return false;
    }
    m_open = true;
    return true;
}

void MonitorLogWriter::close()
{
    if (!m_open)
        return;
    m_insert = QSqlQuery();
    MonitorLogDatabase::close();
    m_open = false;
}

bool MonitorLogWriter::write(const MonitorLine &line)
{
    if (!m_enabled)
        return false;
    if (!m_open && !open())
        return false;

    m_insert.addBindValue(line.origin);
    m_insert.addBindValue(line.hexstring);
    m_insert.addBindValue(line.stampForLog());
    m_insert.addBindValue(line.macro);
    m_insert.addBindValue(line.comments);
    m_insert.addBindValue(numberValue(line.area));
    m_insert.addBindValue(numberValue(line.preset));
    m_insert.addBindValue(lookup(m_names.area, line.area));
    m_insert.addBindValue(lookup(m_names.preset, line.area, line.preset));
    m_insert.addBindValue(numberValue(line.channel));
    m_insert.addBindValue(lookup(m_names.channel, line.area, line.channel));
    m_insert.addBindValue(numberValue(line.channelLevel));
    if (!m_insert.exec()) {
        reportFailure(m_insert.lastError().text());
        return false;
    }
    m_failureReported = false;
    return true;
}

void MonitorLogWriter::reportFailure(const QString &reason)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    emit failed(QStringLiteral("Monitor log not stored in %1: %2")
                    .arg(MonitorLogDatabase::path(), reason.trimmed()));
}
