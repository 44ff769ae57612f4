/*
 * Converts Windows metafiles to SVG with an external program, one conversion at a time, and keeps
 * the results in a cache named by a hash of each file's contents. start looks in the cache and, on
 * a miss, runs the program into a ".part" file that is renamed to the cache name only after a
 * successful run, so partial output never sits under that name. Each outcome, cached, converted,
 * failed or timed out, passes through done, which queues finished and drops it when cancel or a
 * later start has moved m_serial on.
 */
#include "wmfconverter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace {
// One name shared by every converter, so setProgram changes it for all of them.
QString &program()
{
    static QString p = QStringLiteral("wmf2svg");
    return p;
}
// A metafile this big is not a drawing.
constexpr qint64 MaxMetafile = 64LL * 1024 * 1024;
constexpr int TimeoutMs = 30000;

QString cacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Vantorel/wmf");
}

// The cache file for a metafile; empty with the reason when the file cannot be read.
QString cacheFileFor(const QString &wmfPath, QString *error)
{
    // The size is checked before any byte is read, so an oversized file is never hashed.
    const QFileInfo info(wmfPath);
    if (!info.isFile()) {
        *error = QStringLiteral("the file does not exist");
        return {};
    }
    if (info.size() > MaxMetafile) {
        *error = QStringLiteral("the file is larger than 64 MB");
        return {};
    }
    QFile file(wmfPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The prefix is hashed ahead of the contents, so it is part of every cache name.
    hash.addData(QByteArrayLiteral("v2|"));
    if (!hash.addData(&file)) {
        *error = file.errorString();
        return {};
    }
    return cacheDir() + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) +
           QStringLiteral(".svg");
}

// wmf2svg leaves the fill of a polyline unset, which SVG reads as black: a metafile's polyline
// is a line, never a filled shape.
void unfillPolylines(const QString &svgPath)
{
    QFile converted(svgPath);
    if (!converted.open(QIODevice::ReadOnly))
        return;
    QString svgText = QString::fromUtf8(converted.readAll());
    converted.close();
    // Matches an opening polyline tag up to the opening quote of its style attribute when that
    // attribute holds no fill property; the replacement puts fill:none first in it. A file that
    // cannot be reopened for writing is left as it was.
    static const QRegularExpression polyline(QStringLiteral("(<polyline[^>]*style=\")(?![^\"]*fill:)"));
    svgText.replace(polyline, QStringLiteral("\\1fill:none; "));
    if (converted.open(QIODevice::WriteOnly | QIODevice::Truncate))
        converted.write(svgText.toUtf8());
}
} // namespace

WmfConverter::WmfConverter(QObject *parent) : QObject(parent), m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(TimeoutMs);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (!m_process)
            return;
        // cancel runs before done, so done takes the serial cancel just raised and this failure
        // still reaches finished.
        cancel();
        done({}, QStringLiteral("%1 did not finish within 30 s").arg(program()));
    });
}

WmfConverter::~WmfConverter()
{
    cancel();
}

void WmfConverter::setProgram(const QString &p)
{
    program() = p;
}

bool WmfConverter::isMetafile(const QString &path)
{
    return path.endsWith(QStringLiteral(".wmf"), Qt::CaseInsensitive);
}

QString WmfConverter::cachedSvg(const QString &wmfPath)
{
    QString error;
    const QString svg = cacheFileFor(wmfPath, &error);
    // An empty cache file counts as missing.
    return !svg.isEmpty() && QFileInfo(svg).size() > 0 ? svg : QString();
}

bool WmfConverter::isRunning() const
{
    return m_process != nullptr;
}

void WmfConverter::cancel()
{
    // Raising the serial makes every finished still queued from done stale.
    ++m_serial;
    m_timeout->stop();
    if (QProcess *process = m_process) {
        m_process = nullptr;
        // Disconnected before the kill, so the handlers set up in start never run for a dropped
        // conversion.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
        process->deleteLater();
        QFile::remove(m_svg + QStringLiteral(".part"));
    }
}

void WmfConverter::done(const QString &svg, const QString &error)
{
    // Queued, so that a caller never sees finished inside its own start.
    const quint64 serial = m_serial;
    const QString wmf = m_wmf;
    QMetaObject::invokeMethod(
        this,
        [this, serial, wmf, svg, error] {
            if (serial == m_serial)
                emit finished(wmf, svg, error);
        },
        Qt::QueuedConnection);
}

void WmfConverter::start(const QString &wmfPath)
{
    cancel();
    m_wmf = wmfPath;
    QString error;
    // m_wmf is set first so every finished, even for an unreadable file, carries the path asked
    // for.
    m_svg = cacheFileFor(wmfPath, &error);
    if (m_svg.isEmpty()) {
        done({}, error);
        return;
    }
    if (QFileInfo(m_svg).size() > 0) {
        done(m_svg, {});
        return;
    }
    QDir().mkpath(cacheDir());
    const QString part = m_svg + QStringLiteral(".part");
    auto *process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Only a failed start is handled here; other errors end in finished, and the pointer check
    // ignores a process already dropped.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart || process != m_process)
            return;
        m_timeout->stop();
        m_process = nullptr;
        process->deleteLater();
        done({}, QStringLiteral("%1 could not be started (package libwmf-bin)").arg(program()));
    });
    connect(process, &QProcess::finished, this,
            [this, process, part](int exitCode, QProcess::ExitStatus status) {
                if (process != m_process)
                    return;
                m_timeout->stop();
                m_process = nullptr;
                process->deleteLater();
                const QString output = QString::fromLocal8Bit(process->readAll()).trimmed();
                // A non-zero exit, a crash or empty output each count as failure; at most 200
                // characters of the merged output are quoted.
                if (status != QProcess::NormalExit || exitCode != 0 || QFileInfo(part).size() == 0) {
                    QFile::remove(part);
                    done({}, QStringLiteral("%1 could not convert it%2")
                                 .arg(program(), output.isEmpty() ? QString()
                                                                  : QStringLiteral(": ") + output.left(200)));
                    return;
                }
                unfillPolylines(part);
                // QFile::rename does not overwrite, so an existing file of that name is removed
                // first.
                QFile::remove(m_svg);
                if (!QFile::rename(part, m_svg)) {
                    QFile::remove(part);
                    done({}, QStringLiteral("the converted drawing could not be kept in %1").arg(cacheDir()));
                    return;
                }
                done(m_svg, {});
            });
    // The timer starts before the process, so a start that fails at once still finds it running to
    // stop.
    m_timeout->start();
    // An argument list, never a shell: drawing names hold blanks and quotes.
    process->start(program(), {QStringLiteral("-o"), part, QFileInfo(wmfPath).absoluteFilePath()});
}
