#include "datetext.h"

#include <QMutex>
#include <atomic>
#include <optional>

namespace {
QMutex mutex;
std::optional<QLocale> pinned;
// Moves on whenever the locale changes, so that the per-thread copies below are made again.
std::atomic<int> generation{0};

// Qt's long time format may carry the zone ("t"); the regional long time of the records has none.
QString withoutZone(QString format)
{
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

// The locale and its formats, read once per thread and locale: the system locale answers each
// format question anew, which a line per packet cannot afford.
struct Regional
{
    int generation = -1;
    QLocale locale;
    QString shortDate;
    QString longTime;
};

const Regional &regional()
{
    thread_local Regional cached;
    const int now = generation.load(std::memory_order_acquire);
    if (cached.generation != now) {
        QMutexLocker lock(&mutex);
        cached.locale = pinned ? *pinned : QLocale::system();
        cached.shortDate = cached.locale.dateFormat(QLocale::ShortFormat);
        cached.longTime = withoutZone(cached.locale.timeFormat(QLocale::LongFormat));
        cached.generation = now;
    }
    return cached;
}

// Fixed-width decimal digits, for the fixed forms.
void put(QChar *&out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    out += width;
}

// "dd/MM/yyyy HH:mm:ss" or "yyyy-MM-ddTHH:mm:ss" without a format parser.
QString fixedStamp(const QDateTime &moment, bool isoForm)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    if (!date.isValid() || !time.isValid() || date.year() < 0 || date.year() > 9999)
        return isoForm ? moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                       : moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    if (isoForm) {
        put(out, date.year(), 4);
        *out++ = QLatin1Char('-');
        put(out, date.month(), 2);
        *out++ = QLatin1Char('-');
        put(out, date.day(), 2);
        *out++ = QLatin1Char('T');
    } else {
        put(out, date.day(), 2);
        *out++ = QLatin1Char('/');
        put(out, date.month(), 2);
        *out++ = QLatin1Char('/');
        put(out, date.year(), 4);
        *out++ = QLatin1Char(' ');
    }
    put(out, time.hour(), 2);
    *out++ = QLatin1Char(':');
    put(out, time.minute(), 2);
    *out++ = QLatin1Char(':');
    put(out, time.second(), 2);
    return text;
}

QDateTime parseUncached(const QString &text)
{
    const Regional &r = regional();
    const QString trimmed = text.trimmed();
    QDateTime parsed = r.locale.toDateTime(trimmed, r.shortDate + QLatin1Char(' ') + r.longTime);
    if (parsed.isValid())
        return parsed;
    parsed = QDateTime::fromString(trimmed, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (parsed.isValid())
        return parsed;
    parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (parsed.isValid())
        return parsed;
    const QDate date = r.locale.toDate(trimmed, r.shortDate);
    return date.isValid() ? date.startOfDay() : QDateTime();
}
} // namespace

namespace DateText {

QLocale locale()
{
    return regional().locale;
}

void setLocale(const QLocale &l)
{
    QMutexLocker lock(&mutex);
    pinned = l;
    generation.fetch_add(1, std::memory_order_release);
}

void resetLocale()
{
    QMutexLocker lock(&mutex);
    pinned.reset();
    generation.fetch_add(1, std::memory_order_release);
}

QString shortDateFormat()
{
    return regional().shortDate;
}

QString longTimeFormat()
{
    return regional().longTime;
}

QString shortDate(const QDate &date)
{
    const Regional &r = regional();
    return r.locale.toString(date, r.shortDate);
}

QString longTime(const QTime &time)
{
    const Regional &r = regional();
    return r.locale.toString(time, r.longTime);
}

QString dateTime(const QDateTime &moment)
{
    // Callers stamp many lines within one second: the text of the last second is kept.
    struct Last
    {
        int generation = -1;
        qint64 day = 0;
        int second = -1;
        QString text;
    };
    thread_local Last last;
    const Regional &r = regional();
    const QDate date = moment.date();
    const QTime time = moment.time();
    const qint64 day = date.toJulianDay();
    const int second = time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -2;
    // A format that shows milliseconds cannot be kept for a second.
    const bool showsMilliseconds = r.longTime.contains(QLatin1Char('z'));
    if (!showsMilliseconds && last.generation == r.generation && last.day == day && last.second == second)
        return last.text;
    last = {r.generation, day, second, shortDate(date) + QLatin1Char(' ') + longTime(time)};
    return last.text;
}

QDateTime parseDateTime(const QString &text)
{
    struct Last
    {
        int generation = -1;
        QString text;
        QDateTime moment;
    };
    thread_local Last last;
    const int current = regional().generation;
    if (last.generation != current || last.text != text)
        last = {current, text, parseUncached(text)};
    return last.moment;
}

QTimeZone zone()
{
    static const QTimeZone system = QTimeZone::systemTimeZone();
    return system;
}

QString monitorStamp(const QDateTime &moment)
{
    return fixedStamp(moment, false);
}

QString iso(const QDateTime &moment)
{
    return fixedStamp(moment, true);
}

QDateTime fromIso(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace DateText
