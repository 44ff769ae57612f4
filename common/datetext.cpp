#include "datetext.h"

#include <QMutex>
#include <optional>

namespace {
QMutex mutex;
std::optional<QLocale> pinned;

// Qt's long time format may carry the zone ("t"); the regional long time of the records has none.
QString withoutZone(QString format)
{
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}
} // namespace

namespace DateText {

QLocale locale()
{
    QMutexLocker lock(&mutex);
    return pinned ? *pinned : QLocale::system();
}

void setLocale(const QLocale &l)
{
    QMutexLocker lock(&mutex);
    pinned = l;
}

void resetLocale()
{
    QMutexLocker lock(&mutex);
    pinned.reset();
}

QString shortDateFormat()
{
    return locale().dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat()
{
    return withoutZone(locale().timeFormat(QLocale::LongFormat));
}

QString shortDate(const QDate &date)
{
    return locale().toString(date, shortDateFormat());
}

QString longTime(const QTime &time)
{
    return locale().toString(time, longTimeFormat());
}

QString dateTime(const QDateTime &moment)
{
    return shortDate(moment.date()) + QLatin1Char(' ') + longTime(moment.time());
}

QDateTime parseDateTime(const QString &text)
{
    const QLocale l = locale();
    const QString trimmed = text.trimmed();
    QDateTime parsed = l.toDateTime(trimmed, shortDateFormat() + QLatin1Char(' ') + longTimeFormat());
    if (parsed.isValid())
        return parsed;
    parsed = QDateTime::fromString(trimmed, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (parsed.isValid())
        return parsed;
    parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (parsed.isValid())
        return parsed;
    const QDate date = l.toDate(trimmed, shortDateFormat());
    return date.isValid() ? date.startOfDay() : QDateTime();
}

QString monitorStamp(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString iso(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QDateTime fromIso(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace DateText
