/*
 * Maps message kinds to their wire words through one table, and turns messages into single text
 * lines and back. encode writes the word, then a blank and the percent-encoded UTF-8 argument if
 * there is one, then a newline. decode splits at the first blank, undoes the percent encoding and
 * looks the word up in the same table, so the two directions stay matched. An Error argument is a
 * method name, a blank and a reason, which errorMethod and errorReason split apart again.
 */
#include "watchdogmessage.h"

#include <QDir>

#include <unistd.h>

using Kind = WatchDogMessage::Kind;

namespace {
struct KindWord
{
    Kind kind;
    const char *word;
};

// One table serves both directions, so a kind listed here is both written and recognised; Ok and
// Error travel as "OK" and "ERR", not as their enum names.
constexpr KindWord Words[] = {
    {Kind::RebootPC, "RebootPC"},
    {Kind::WatchDogPulse, "WatchDogPulse"},
    {Kind::TimeOut, "TimeOut"},
    {Kind::SetHostName, "SetHostName"},
    {Kind::SetUserWarningTimeout, "SetUserWarningTimeout"},
    {Kind::CloseMe, "CloseMe"},
    {Kind::Release, "Release"},
    {Kind::Ok, "OK"},
    {Kind::Error, "ERR"},
};
} // namespace

QString WatchDogMessage::kindName(Kind kind)
{
    for (const KindWord &w : Words) {
        if (w.kind == kind)
            return QString::fromLatin1(w.word);
    }
    // A kind not in the table gets an empty name.
    return {};
}

WatchDogMessage WatchDogMessage::error(const QString &method, const QString &reason)
{
    return {Kind::Error, method + QLatin1Char(' ') + reason};
}

QString WatchDogMessage::errorMethod() const
{
    // The method is the text before the first blank.
    return m_argument.section(QLatin1Char(' '), 0, 0);
}

QString WatchDogMessage::errorReason() const
{
    // The reason is everything after the first blank, blanks included: "RunMacro no such file"
    // gives "no such file".
    return m_argument.section(QLatin1Char(' '), 1);
}

QByteArray WatchDogMessage::encode() const
{
    QByteArray line = kindName(m_kind).toLatin1();
    if (!m_argument.isEmpty())
        line += ' ' + m_argument.toUtf8().toPercentEncoding(" ");
    return line + '\n';
}

std::optional<WatchDogMessage> WatchDogMessage::decode(const QByteArray &line, QString *error)
{
    // A line with no blank is a bare word with an empty argument.
    const qsizetype blank = line.indexOf(' ');
    const QByteArray word = blank < 0 ? line : line.left(blank);
    const QString argument =
        blank < 0 ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(blank + 1)));
    for (const KindWord &w : Words) {
        if (word == w.word)
            return WatchDogMessage(w.kind, argument);
    }
    if (error) {
        *error = QStringLiteral("Unknown watchdog message \"") +
                 QString::fromLatin1(word.left(40).toPercentEncoding()) + QLatin1Char('"');
    }
    return std::nullopt;
}

QString WatchDogMessage::serverName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset or empty XDG_RUNTIME_DIR, or one naming a missing folder, falls back to the
    // temporary folder; the user id in the name keeps the sockets of different users apart.
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("vantorel-watchdog"));
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("vantorel-watchdog-") + QString::number(::getuid()));
}
