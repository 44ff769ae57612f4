#include "wmfconverter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace WmfConverter {

namespace {
QString &program()
{
    static QString p = QStringLiteral("wmf2svg");
    return p;
}
// A metafile this big is not a drawing.
constexpr qint64 MaxMetafile = 64LL * 1024 * 1024;
} // namespace

void setProgram(const QString &p)
{
    program() = p;
}

bool isMetafile(const QString &path)
{
    return path.endsWith(QStringLiteral(".wmf"), Qt::CaseInsensitive);
}

QString svgFor(const QString &wmfPath, QString *error)
{
    const QFileInfo info(wmfPath);
    if (!info.isFile()) {
        *error = QStringLiteral("the file does not exist");
        return {};
    }
    if (info.size() > MaxMetafile) {
        *error = QStringLiteral("the file is larger than 64 MB");
        return {};
    }
    const QByteArray key = QCryptographicHash::hash(
        (QStringLiteral("v1|") + info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) +
         QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()))
            .toUtf8(),
        QCryptographicHash::Sha1);
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                             QStringLiteral("/Vantorel/wmf");
    QDir().mkpath(cacheDir);
    const QString svg =
        cacheDir + QLatin1Char('/') + QString::fromLatin1(key.toHex()) + QStringLiteral(".svg");
    if (QFileInfo(svg).size() > 0)
        return svg;

    const QString part = svg + QStringLiteral(".part");
    QProcess converter;
    converter.setProcessChannelMode(QProcess::MergedChannels);
    // An argument list, never a shell: drawing names hold blanks and quotes.
    converter.start(program(), {QStringLiteral("-o"), part, info.absoluteFilePath()});
    if (!converter.waitForStarted(5000)) {
        *error = QStringLiteral("%1 could not be started (package libwmf-bin)").arg(program());
        return {};
    }
    // The bus and the macros go on while a large drawing converts; the operator waits.
    QEventLoop loop;
    QObject::connect(&converter, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (converter.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (converter.state() != QProcess::NotRunning) {
        converter.kill();
        converter.waitForFinished(1000);
        QFile::remove(part);
        *error = QStringLiteral("%1 did not finish within 30 s").arg(program());
        return {};
    }
    const QString output = QString::fromLocal8Bit(converter.readAll()).trimmed();
    if (converter.exitStatus() != QProcess::NormalExit || converter.exitCode() != 0 ||
        QFileInfo(part).size() == 0) {
        QFile::remove(part);
        *error = QStringLiteral("%1 could not convert it%2")
                     .arg(program(), output.isEmpty() ? QString() : QStringLiteral(": ") + output.left(200));
        return {};
    }
    // wmf2svg leaves the fill of a polyline unset, which SVG reads as black: a metafile's
    // polyline is a line, never a filled shape.
    QFile converted(part);
    if (converted.open(QIODevice::ReadOnly)) {
        QByteArray text = converted.readAll();
        converted.close();
        static const QRegularExpression polyline(QStringLiteral("(<polyline[^>]*style=\")(?![^\"]*fill:)"));
        QString svgText = QString::fromUtf8(text);
        svgText.replace(polyline, QStringLiteral("\\1fill:none; "));
        if (converted.open(QIODevice::WriteOnly | QIODevice::Truncate))
            converted.write(svgText.toUtf8());
        converted.close();
    }
    QFile::remove(svg);
    QFile::rename(part, svg);
    return svg;
}

} // namespace WmfConverter
